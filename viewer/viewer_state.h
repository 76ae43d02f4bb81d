// The page viewer's program-wide state: the column buffers with their link table, the font
// and the pointer, held in one place so that one assignment puts them back as loaded.
#pragma once
#include <cstdint>

namespace vx {

constexpr int PageFontBytes = 4 + 16 * 256;

struct FontBytes {
  uint8_t bytes[PageFontBytes];
};
// The font as the program is loaded with it: the drawn glyphs, before PrepareFont.
FontBytes LoadedPageFont();

struct ViewerState {
  // Articles: ColumnTable[1..21] (entry 0 unused); LinkTable[0] the last left column,
  // [1..300] the link targets of the contents page's lines; the bar length.
  uint8_t* ColumnTable[22] = {};
  uint8_t LinkTable[301] = {};
  uint8_t BarLength = 0;
  // The font: row r of the glyph of code c is byte 4 + 16c + r.
  FontBytes PageFont = LoadedPageFont();
  // The pointer: its shape (set by InitPointer), the screen under it and its image.
  uint8_t PointerShape[16] = {};
  uint16_t PointerBackground[4][16] = {};
  uint16_t PointerImage[4][16] = {};
};

extern ViewerState Viewer;

// The viewer as the program is loaded. The column buffers belong to the machine they were
// taken from and are forgotten, not released.
void ResetViewerState();

}  // namespace vx
