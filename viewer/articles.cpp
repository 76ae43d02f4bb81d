// Article files and column rendering.
#include "viewer/articles.h"

#include <cstring>

#include "platform/dos.h"
#include "viewer/data_file.h"
#include "viewer/font.h"
// Last: it poisons the host services for the code below.
#include "platform/seam_guard.h"

namespace vx {

namespace {
constexpr int kColumns = 21;
constexpr int kLineChars = 40;
constexpr int kColumnLines = 15;
constexpr int32_t kChunkBytes = kLineChars * kColumnLines;  // 600
constexpr uint8_t kLinkMarker = 0x22;
constexpr uint8_t kBlank = 0x20;

void ClearColumnBuffers() {
  for (int column = 1; column <= kColumns; ++column) std::memset(ColumnTable[column], 0, ColumnBufferBytes);
}

int32_t ReadIndexEntry(platform::FileHandle index) {
  uint8_t bytes[4];
  ReadDataFile(index, bytes, sizeof bytes);
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// Each glyph row becomes one whole byte of the column, so a character is 16 stores.
void RenderLine(uint8_t* buffer, int line_in_column, const uint8_t* text) {
  for (int k = 0; k < kLineChars; ++k) {
    const uint8_t* glyph = &PageFont[4 + 16 * text[k]];
    uint8_t* target = buffer + (16 * line_in_column) * kLineChars + k;
    for (int r = 0; r < 16; ++r) target[r * kLineChars] = glyph[r];
  }
}
}  // namespace

void AllocateColumnBuffers() {
  for (int column = 1; column <= kColumns; ++column) {
    ColumnTable[column] = static_cast<uint8_t*>(platform::MemoryAllocate(ColumnBufferBytes));
    std::memset(ColumnTable[column], 0, ColumnBufferBytes);
  }
}

uint8_t CountArticles() {
  platform::FileHandle index = OpenDataFile("DATA.002");
  uint32_t size = 0;
  const uint16_t error_number = platform::FileSize(index, size);
  if (error_number != 0) platform::RunTimeError(error_number);
  CloseDataFile(index);
  return static_cast<uint8_t>(size / 4);
}

void LayOutArticle(uint16_t n, ArticleLineSink sink, void* context) {
  platform::FileHandle index = OpenDataFile("DATA.002");
  // The sizes add up in 32 bits and wrap, as the index's arithmetic always has.
  uint32_t total = 0;
  int32_t remaining = 0;
  for (uint16_t entry = 1; entry <= n; ++entry) {
    remaining = ReadIndexEntry(index);
    total += static_cast<uint32_t>(remaining);
  }
  const uint32_t offset = total - static_cast<uint32_t>(remaining);
  CloseDataFile(index);

  platform::FileHandle texts = OpenDataFile("DATA.001");
  SeekDataFile(texts, offset);
  int32_t chunk = kChunkBytes;
  int column = 1;
  uint8_t next_link = 2;
  int line = 1;
  uint8_t text[kChunkBytes];
  do {
    if (remaining < chunk) chunk = remaining;
    std::memset(text, kBlank, sizeof text);
    // A negative size in the index would ask for a negative count: read nothing then.
    if (chunk > 0) ReadDataFile(texts, text, static_cast<uint32_t>(chunk));
    remaining -= chunk;
    for (int i = 0; i < kColumnLines; ++i) {
      uint8_t* text_line = text + kLineChars * i;
      uint8_t link = 0;
      if (n == 1 && text_line[0] == kLinkMarker) {
        link = next_link;
        LinkTable[line] = next_link;
        ++next_link;
      }
      if (n == 1) text_line[0] = kBlank;
      ++line;
      const int file_chars = chunk - kLineChars * i;
      const int shown_chars = file_chars < 0 ? 0 : (file_chars > kLineChars ? kLineChars : file_chars);
      sink(ArticleLine{column, i + 1, text_line, link, shown_chars}, context);
    }
    ++column;
    if (column == kColumns) remaining = 0;
  } while (remaining != 0);
  LinkTable[0] = static_cast<uint8_t>(column - 2);
  CloseDataFile(texts);
  if (LinkTable[0] == 0) LinkTable[0] = 1;
  // 80 / LinkTable[0] to the nearest integer; no quotient here lies halfway.
  BarLength = static_cast<uint8_t>((160 + LinkTable[0]) / (2 * LinkTable[0]));
}

void LoadArticle(uint16_t n) {
  // Buffers past the article's last column stay blank.
  ClearColumnBuffers();
  LayOutArticle(
      n, [](const ArticleLine& l, void*) { RenderLine(ColumnTable[l.column], l.line - 1, l.text); }, nullptr);
}

}  // namespace vx
