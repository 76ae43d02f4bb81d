// Small magazine files built inside the viewer's tests: article texts with their size index,
// for the machines that hold them as their current directory.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "viewer/font_glyphs.h"

namespace viewer_test {

inline std::shared_ptr<const pc::FileBytes> FileOf(pc::FileBytes bytes) {
  return std::make_shared<const pc::FileBytes>(std::move(bytes));
}

// Each size goes out as four bytes, lowest first, so 300 becomes 2C 01 00 00; a negative size
// keeps its two's complement bits.
inline pc::FileBytes ArticleIndex(const std::vector<int32_t>& sizes) {
  pc::FileBytes bytes;
  for (int32_t size : sizes) {
    const auto u = static_cast<uint32_t>(size);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(u >> shift));
  }
  return bytes;
}

// The texts are joined with no separator, and the sizes in DATA.002 follow the same order, so text
// n starts at the sum of the sizes before it.
inline pc::MemoryFiles ArticleFiles(const std::vector<std::string>& texts) {
  pc::FileBytes all;
  std::vector<int32_t> sizes;
  for (const auto& text : texts) {
    all.insert(all.end(), text.begin(), text.end());
    sizes.push_back(static_cast<int32_t>(text.size()));
  }
  return {{"DATA.001", FileOf(std::move(all))}, {"DATA.002", FileOf(ArticleIndex(sizes))}};
}

// Always 600 characters: 15 lines, each padded with spaces or cut to 40; lines past the fifteenth
// are dropped.
inline std::string ColumnText(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < 15; ++i) {
    std::string line = i < lines.size() ? lines[i] : std::string();
    line.resize(40, ' ');
    text += line;
  }
  return text;
}

inline std::vector<uint8_t> StoredGlyph(uint8_t c) {
  // Skips the font's first 4 bytes, then 16 bytes per character, so character 65 starts at 4 +
  // 1040 = 1044.
  const auto first = vx::kStoredPageFont.begin() + 4 + 16 * c;
  return std::vector<uint8_t>(first, first + 16);
}

}  // namespace viewer_test
