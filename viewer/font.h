// The built-in 8x16 font and its tall letters.
#pragma once
#include <cstdint>

namespace vx {

constexpr int PageFontBytes = 4 + 16 * 256;
// Row r of the glyph of code c is PageFont[4 + 16 * c + r].
extern uint8_t PageFont[PageFontBytes];

void PrepareFont();

}  // namespace vx
