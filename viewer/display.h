// The display layer: the 640x400 planar screen, its geometry, plane selection, the DAC and
// the retrace that paces every animation.
#pragma once
#include <cstdint>

namespace vx {

constexpr uint16_t RowBytes = 80;
constexpr uint16_t PageTop = 103;
constexpr uint16_t BarTop = 380;
extern const uint8_t ColourMap[16];

// Page text, the position bar and the line inversion live in plane 3 alone, over the picture.
constexpr uint8_t PagePlane = 3;
constexpr uint8_t PagePlaneMask = 1 << PagePlane;

void EnterPageMode();
void SetPlaneMask(uint8_t mask);
void SetReadPlane(uint8_t plane);
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void WaitVerticalRetrace();

// Copies `count` bytes (a multiple of 4) to display memory from `offset` on, in 32-bit units,
// into the planes that the plane mask enables.
void CopyToScreen(uint16_t offset, const uint8_t* source, uint32_t count);

}  // namespace vx
