// What the adapter shows: the planes turned into 640x400 pixels through the attribute
// palette and the DAC. The host presents these pixels in a window or writes them to a PNG.
#pragma once
#include <cstdint>

#include "pc/vga.h"

namespace pc {

// A 6-bit DAC component on the 8-bit scale: (c << 2) | (c >> 4).
constexpr uint8_t DacTo8Bit(uint8_t c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

// Fills 640 x 400 pixels as 0x00RRGGBB, row by row. In text mode the screen is black.
void ConvertScreen(const Vga& vga, uint32_t* pixels);

// The same as 8-bit R, G, B triples (640 x 400 x 3 bytes).
void ConvertScreenRgb(const Vga& vga, uint8_t* rgb);

}  // namespace pc
