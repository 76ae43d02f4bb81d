// The built-in font and the tall letters made from its capitals.
#include "viewer/font.h"

#include <algorithm>
#include <cstring>

#include "viewer/font_glyphs.h"
// Last: it poisons the host services for the code below.
#include "platform/seam_guard.h"

namespace vx {

namespace {
constexpr int kCopiedBytes = 4096;
constexpr int kStretchedRow = 8;
constexpr int kTallLetters = 25;  // 'A'..'Y'

int GlyphRow(int code, int row) { return 4 + 16 * code + row; }
}  // namespace

FontBytes LoadedPageFont() {
  FontBytes font;
  std::copy(kStoredPageFont.begin(), kStoredPageFont.end(), font.bytes);
  return font;
}

// Works on a copy and reads only the capitals and '@', which it never writes, so a second
// run gives the same font.
void PrepareFont() {
  uint8_t font[kCopiedBytes];
  std::memcpy(font, PageFont, kCopiedBytes);
  for (int k = 0; k < kTallLetters; ++k) {
    const int letter = 'A' + k;
    const int upper = 128 + 2 * k;
    const int lower = upper + 1;
    const uint8_t stretched = font[GlyphRow(letter, kStretchedRow)];
    for (int r = 0; r <= 7; ++r) font[GlyphRow(upper, r)] = font[GlyphRow(letter, r + 1)];
    for (int r = 8; r <= 15; ++r) font[GlyphRow(upper, r)] = stretched;
    for (int r = 0; r <= 8; ++r) font[GlyphRow(lower, r)] = stretched;
    for (int r = 9; r <= 11; ++r) font[GlyphRow(lower, r)] = font[GlyphRow(letter, r)];
    for (int r = 12; r <= 14; ++r) font[GlyphRow(upper - 1, r)] = font[GlyphRow(letter - 1, r + 1)];
    font[GlyphRow(upper - 1, 15)] = font[GlyphRow(letter, 0)];
  }
  std::memcpy(PageFont, font, kCopiedBytes);
}

}  // namespace vx
