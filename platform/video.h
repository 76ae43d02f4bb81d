// The video BIOS mode set and the display memory segment (A000h) of the planar adapter.
// Stores go to every plane that the sequencer's map mask enables; loads come from the plane
// that the graphics controller's read map select names. Offsets are 16-bit and wrap.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint8_t kVideoModePlanar = 0x0E;  // 640x200 16 colours, display memory cleared
constexpr uint8_t kVideoModeText = 0x03;    // 80x25 colour text

// Interrupt 10h, AH = 00h, AL = mode.
void SetVideoMode(uint8_t mode);

void VideoStore8(uint16_t offset, uint8_t value);
void VideoStore16(uint16_t offset, uint16_t value);  // low byte at offset (left)
void VideoStore32(uint16_t offset, uint32_t value);  // lowest byte first
uint8_t VideoLoad8(uint16_t offset);
uint16_t VideoLoad16(uint16_t offset);

}  // namespace platform
