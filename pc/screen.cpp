// Planes to pixels.
#include "pc/screen.h"

#include <array>
#include <cstring>

namespace pc {

namespace {

// kSpread[p][b]: the eight pixels of plane byte b, each contributing bit p of its colour,
// one pixel per byte of the result, leftmost pixel in the lowest byte.
struct SpreadTables {
  std::array<std::array<uint64_t, 256>, 4> table{};
  // For example, plane 1 and byte 81h set bit 1 of byte 0 (leftmost pixel) and of byte 7
  // (rightmost pixel): 0200000000000002h.
  SpreadTables() {
    for (int p = 0; p < 4; ++p)
      for (int b = 0; b < 256; ++b) {
        uint64_t v = 0;
        for (int bit = 0; bit < 8; ++bit)
          if (b & (0x80 >> bit)) v |= uint64_t{1} << (8 * bit + p);
        table[p][b] = v;
      }
  }
};

const SpreadTables& Spread() {
  // The tables are built once, on first use; initialisation of a function-local static is
  // thread-safe in C++.
  static const SpreadTables tables;
  return tables;
}

}  // namespace

void ConvertScreen(const Vga& vga, uint32_t* pixels) {
  if (!vga.graphics()) {
    std::memset(pixels, 0, sizeof(uint32_t) * Vga::kWidth * Vga::kHeight);
    return;
  }
  uint32_t colour[16];
  // The 16 colour indices are resolved once per frame, through the attribute palette and then the
  // DAC, into 0x00RRGGBB.
  for (int c = 0; c < 16; ++c) {
    const DacColour& d = vga.dac(vga.attribute_palette(c));
    colour[c] = (uint32_t{DacTo8Bit(d.red)} << 16) | (uint32_t{DacTo8Bit(d.green)} << 8) | DacTo8Bit(d.blue);
  }
  const auto& t = Spread().table;
  const uint8_t* p0 = vga.plane(0);
  const uint8_t* p1 = vga.plane(1);
  const uint8_t* p2 = vga.plane(2);
  const uint8_t* p3 = vga.plane(3);
  int previous_row = -1;
  for (int y = 0; y < Vga::kHeight; ++y) {
    uint32_t* out = pixels + y * Vga::kWidth;
    const int row = vga.DisplayedRow(y);
    // Scan lines that show the same memory row copy the previous output row; previous_row starts
    // at -1 so that the first line is always converted.
    if (row == previous_row) {
      std::memcpy(out, out - Vga::kWidth, sizeof(uint32_t) * Vga::kWidth);
      continue;
    }
    previous_row = row;
    const uint32_t base = static_cast<uint32_t>(row) * Vga::kRowBytes;
    for (int x = 0; x < Vga::kRowBytes; ++x) {
      // Each row is 80 bytes of each plane, and the offset is truncated to 16 bits so it stays
      // inside a 64 KB plane.
      const uint16_t o = static_cast<uint16_t>(base + x);
      // ORing the four planes' tables puts each pixel's 4-bit colour in its own byte, with pixel i
      // in byte i.
      const uint64_t c = t[0][p0[o]] | t[1][p1[o]] | t[2][p2[o]] | t[3][p3[o]];
      for (int i = 0; i < 8; ++i) out[8 * x + i] = colour[(c >> (8 * i)) & 0x0F];
    }
  }
}

void ConvertScreenRgb(const Vga& vga, uint8_t* rgb) {
  // The 1,024,000-byte buffer is a thread_local static, not a stack array, and each thread gets
  // its own.
  static thread_local std::array<uint32_t, Vga::kWidth * Vga::kHeight> pixels;
  ConvertScreen(vga, pixels.data());
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
  }
}

}  // namespace pc
