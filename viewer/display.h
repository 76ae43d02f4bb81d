// The display layer: the 640x400 planar screen, its geometry, plane selection, the DAC and
// the retrace that paces every animation.
#pragma once
#include <cstdint>

namespace vx {

constexpr uint16_t RowBytes = 80;
constexpr uint16_t PageTop = 103;
constexpr uint16_t BarTop = 380;
extern const uint8_t ColourMap[16];

void EnterPageMode();
void SetPlaneMask(uint8_t mask);
void SetReadPlane(uint8_t plane);
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void WaitVerticalRetrace();

}  // namespace vx
