// The built-in 8x16 font and its tall letters.
#pragma once
#include <cstdint>

#include "viewer/viewer_state.h"

namespace vx {

// Row r of the glyph of code c is PageFont[4 + 16 * c + r].
inline uint8_t (&PageFont)[PageFontBytes] = Viewer.PageFont.bytes;

void PrepareFont();

}  // namespace vx
