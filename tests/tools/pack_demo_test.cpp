// The demo issue's authoring folder packs cleanly, and what it packs into holds together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/cp437.h"
#include "tools/pack_issue.h"
#include "tools/song_check.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PackDemo, EveryArticleHasALinkADropCapAndFitsItsColumns) {
  const fs::path demo = fs::path(VX_SOURCE_DIR) / "demo";
  // The process id in the name keeps parallel runs from sharing one folder.
  const fs::path out = fs::temp_directory_path() / ("vx_pack_demo_" + std::to_string(::getpid()));
  const int articles = tools::PackIssue(demo.string(), out.string());
  ASSERT_GE(articles, 7);  // the contents page and six articles at least
  const std::string text = Read(out / "DATA.001");
  const std::string index = Read(out / "DATA.002");
  // The index holds four bytes per article.
  ASSERT_EQ(index.size(), 4u * articles);
  size_t offset = 0;
  int links = 0;
  for (int n = 1; n <= articles; ++n) {
    // Each article's size is read little-endian from the first two bytes of its entry; for
    // example, bytes 0x40 and 0x1F give 8000.
    const uint32_t size = static_cast<uint8_t>(index[4 * (n - 1)]) | static_cast<uint8_t>(index[4 * n - 3]) << 8;
    EXPECT_LE(size, 12000u) << n;
    // Articles consist of whole 40-character lines.
    EXPECT_EQ(size % 40, 0u) << n;
    const std::string article = text.substr(offset, size);
    offset += size;
    bool drop_cap = false;
    // Each step looks at one line together with the line below it, so the last line is only ever a
    // lower one.
    for (size_t line = 0; line + 1 < size / 40; ++line) {
      const std::string upper = article.substr(40 * line, 40), lower = article.substr(40 * line + 40, 40);
      for (size_t k = 0; k < 40; ++k) {
        const auto u = static_cast<uint8_t>(upper[k]);
        // Even codes in the tall range are upper halves; the odd code after each must stand
        // directly below it.
        if (u >= tools::kTallFirst && u <= tools::kTallLast && u % 2 == 0) {
          EXPECT_EQ(static_cast<uint8_t>(lower[k]), u + 1) << "article " << n << " line " << line + 1;
          // A tall letter's two halves stand in one column.
          EXPECT_NE(line % 15, 14u) << "article " << n << " line " << line + 1;
          drop_cap = true;
        }
      }
    }
    EXPECT_TRUE(drop_cap) << "article " << n;
    // In article 1, the contents page, each line starting with a quote is a link, one for each
    // other article.
    for (size_t line = 0; n == 1 && line < size / 40; ++line) links += article[40 * line] == '"';
  }
  // The articles together must account for every byte of DATA.001.
  EXPECT_EQ(offset, text.size());
  EXPECT_EQ(links, articles - 1);
  for (const char* song : {"DATA.005", "DATA.006"}) {
    const std::string bytes = Read(out / song);
    EXPECT_NO_THROW(tools::CheckSongFile(song, std::vector<uint8_t>(bytes.begin(), bytes.end())));
  }
  fs::remove_all(out);
}

}  // namespace
