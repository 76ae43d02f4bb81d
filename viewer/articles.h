// Article files and column rendering: the column buffers, the link table and the bar length.
#pragma once
#include <cstdint>

#include "viewer/viewer_state.h"

namespace vx {

constexpr uint32_t ColumnBufferBytes = 9600;  // 240 rows of 40 bytes
// ColumnTable[1..21]; entry 0 is unused.
inline uint8_t* (&ColumnTable)[22] = Viewer.ColumnTable;
// LinkTable[0]: the last left column; [1..300]: link targets of the contents page's lines.
inline uint8_t (&LinkTable)[301] = Viewer.LinkTable;
inline uint8_t& BarLength = Viewer.BarLength;

// Start-up: allocate the 21 column buffers and fill them with zero bytes.
void AllocateColumnBuffers();
uint8_t CountArticles();
void LoadArticle(uint16_t n);

}  // namespace vx
