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

// One line of an article as the page shows it: its 40 character codes (on the contents page
// with the link marker's place already blank), where it stands, the article it opens (0: none;
// only contents lines link) and how many of its characters came from the file; the rest is
// the blank fill of the article's last column.
struct ArticleLine {
  int column;  // 1..20
  int line;    // 1..15 within the column
  const uint8_t* text;
  uint8_t link;
  int file_chars;  // 0..40
};
using ArticleLineSink = void (*)(const ArticleLine& line, void* context);

// Reads article n as the page lays it out (link table, last left column, bar length) and hands
// each line to `sink`, without drawing anything. A damaged file ends the program with the
// run-time error stop, as LoadArticle does.
void LayOutArticle(uint16_t n, ArticleLineSink sink, void* context);
// LayOutArticle, with every line drawn into the column buffers.
void LoadArticle(uint16_t n);

}  // namespace vx
