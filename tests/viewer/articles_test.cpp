// Articles rendered into columns: how many columns, the link table, the bar length, and the
// error stop on damaged files.
#include "viewer/articles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/viewer_issue_files.h"
#include "viewer/font.h"
#include "viewer/font_glyphs.h"

namespace {

using viewer_test::ArticleFiles;
using viewer_test::ColumnText;
using viewer_test::StoredGlyph;

// Empty fixture; each test builds its own machine and reads the namespace-level vx tables after
// Run returns.
class ArticlesTest : public ::testing::Test {};

bool ColumnBlank(int column) {
  // True when every byte of the column's buffer is zero, that is, nothing is drawn in it.
  return std::all_of(vx::ColumnTable[column], vx::ColumnTable[column] + vx::ColumnBufferBytes,
                     [](uint8_t b) { return b == 0; });
}

// The glyph rows at text line `line` (1..15), character position k of a column.
std::vector<uint8_t> Cell(int column, int line, int k) {
  std::vector<uint8_t> rows;
  for (int r = 0; r < 16; ++r) rows.push_back(vx::ColumnTable[column][(16 * (line - 1) + r) * 40 + k]);
  return rows;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// columns is how many buffers hold text, last_left the expected LinkTable[0], and bar the expected
// BarLength.
struct ColumnCase {
  size_t size;
  int columns;
  uint8_t last_left;
  uint8_t bar;
};

TEST_F(ArticlesTest, ColumnsLastLeftColumnAndBarFollowTheSize) {
  // A column holds 15 lines of 40 characters, 600 in all, so 601 needs a second column and 1201 a
  // third. last_left is the column count minus one but at least 1, and the count stops at 20, so
  // 12001 and 20000 give the same as 12000.
  const ColumnCase cases[] = {{0, 1, 1, 80},      {1, 1, 1, 80},      {600, 1, 1, 80},
                              {601, 2, 1, 80},    {1200, 2, 1, 80},   {1201, 3, 2, 40},
                              {12000, 20, 19, 4}, {12001, 20, 19, 4}, {20000, 20, 19, 4}};
  for (const auto& c : cases) {
    pc::MachineConfig config;
    config.files = ArticleFiles({"", Repeat('x', c.size)});
    pc::Machine machine(config);
    const int code = machine.Run([&] {
      vx::AllocateColumnBuffers();
      // Article 1 is empty and article 2 holds the case's text, so the load starts after a size of
      // 0.
      vx::LoadArticle(2);
    });
    ASSERT_EQ(code, 0) << machine.last_stop().report;
    EXPECT_EQ(vx::LinkTable[0], c.last_left) << c.size;
    EXPECT_EQ(vx::BarLength, c.bar) << c.size;
    // A load must close every file it opened.
    EXPECT_EQ(machine.dos().open_files(), 0u) << c.size;
    // Columns past the text, and every column of an empty article, stay blank; column 21 never
    // holds text.
    for (int column = 1; column <= 21; ++column)
      EXPECT_EQ(ColumnBlank(column), column > c.columns || c.size == 0) << c.size << " column " << column;
  }
}

TEST_F(ArticlesTest, BarLengthForEveryLastLeftColumn) {
  // BarLength is 80 divided by the last left column, rounded to nearest: 80 / 3 = 26.7 gives 27,
  // and 80 / 18 = 4.4 gives 4.
  const uint8_t expected[] = {80, 40, 27, 20, 16, 13, 11, 10, 9, 8, 7, 7, 6, 6, 5, 5, 5, 4, 4};
  for (int last_left = 1; last_left <= 19; ++last_left) {
    pc::MachineConfig config;
    // 600 * (last_left + 1) characters fill exactly last_left + 1 columns.
    config.files = ArticleFiles({"", Repeat('m', 600 * (last_left + 1))});
    pc::Machine machine(config);
    machine.Run([&] {
      vx::AllocateColumnBuffers();
      vx::LoadArticle(2);
    });
    EXPECT_EQ(vx::LinkTable[0], last_left);
    EXPECT_EQ(vx::BarLength, expected[last_left - 1]) << last_left;
  }
}

TEST_F(ArticlesTest, EachCharacterIsItsGlyphAtItsLineAndPosition) {
  // Fifteen lines fill the first column, so the appended Q is the first character of column 2.
  std::string text = ColumnText({"Ab", "", "", "", "", "", "", "", "", "", "", "", "", "", Repeat(' ', 39) + "z"});
  text += "Q";  // one character in the second column
  pc::MachineConfig config;
  config.files = ArticleFiles({"contents", text});
  pc::Machine machine(config);
  machine.Run([&] {
    vx::AllocateColumnBuffers();
    vx::LoadArticle(2);
  });
  EXPECT_EQ(Cell(1, 1, 0), StoredGlyph('A'));
  EXPECT_EQ(Cell(1, 1, 1), StoredGlyph('b'));
  EXPECT_EQ(Cell(1, 15, 39), StoredGlyph('z'));
  // The Q lands at position 0 of column 2's first line.
  EXPECT_EQ(Cell(2, 1, 0), StoredGlyph('Q'));
  // Apart from its first character the second column is blank.
  for (int r = 0; r < 16; ++r) vx::ColumnTable[2][r * 40] = 0;
  // The Q's cell was zeroed just above, so this check covers the rest of column 2.
  EXPECT_TRUE(ColumnBlank(2));
}

TEST_F(ArticlesTest, ArticlesStartWhereTheSizesOfTheEarlierOnesEnd) {
  pc::MachineConfig config;
  // Sizes 3 and 5 put article 3 at offset 8.
  config.files = ArticleFiles({"aaa", "bbbbb", "Cd"});
  pc::Machine machine(config);
  machine.Run([&] {
    vx::AllocateColumnBuffers();
    vx::LoadArticle(3);
  });
  EXPECT_EQ(Cell(1, 1, 0), StoredGlyph('C'));
  EXPECT_EQ(Cell(1, 1, 1), StoredGlyph('d'));
  // The position after the text matches the space glyph.
  EXPECT_EQ(Cell(1, 1, 2), StoredGlyph(' '));
}

TEST_F(ArticlesTest, TallLetterCodesDrawThePreparedFont) {
  pc::MachineConfig config;
  // Code 0x80 is the first line's first character, and 0x81 falls in column 2. PrepareFont runs
  // first so that code 128 holds the tall letter.
  config.files = ArticleFiles({"x", ColumnText({"\x80"}) + "\x81"});
  pc::Machine machine(config);
  machine.Run([&] {
    vx::PrepareFont();
    vx::AllocateColumnBuffers();
    vx::LoadArticle(2);
  });
  // A glyph is 16 bytes at offset 4 + 16 * code in PageFont.
  EXPECT_EQ(Cell(1, 1, 0), std::vector<uint8_t>(vx::PageFont + 4 + 16 * 128, vx::PageFont + 20 + 16 * 128));
  EXPECT_EQ(Cell(1, 1, 0)[6], 0xFE);  // the bar of the tall 'A'
}

TEST_F(ArticlesTest, ContentsMarkersNumberTheLinksAndAreDrawnBlank) {
  std::vector<std::string> first(15, "X plain line");
  first[0] = "\"Second article";
  first[3] = "\"Third article";
  std::vector<std::string> second(15, "");
  second[1] = "\"Fourth article";
  pc::MachineConfig config;
  config.files = ArticleFiles({ColumnText(first) + ColumnText(second), "a", "b", "c"});
  pc::Machine machine(config);
  machine.Run([&] {
    vx::AllocateColumnBuffers();
    vx::LoadArticle(1);
  });
  for (int line = 1; line <= 300; ++line) {
    const uint8_t expected = line == 1 ? 2 : line == 4 ? 3 : line == 17 ? 4 : 0;
    EXPECT_EQ(vx::LinkTable[line], expected) << line;
  }
  const std::vector<uint8_t> blank(16, 0);
  // The marker position is drawn blank whatever its character, quote or not.
  EXPECT_EQ(Cell(1, 1, 0), blank);
  EXPECT_EQ(Cell(1, 2, 0), blank);  // an 'X' in the marker position
  EXPECT_EQ(Cell(2, 2, 0), blank);
  // The text after the marker starts at position 1.
  EXPECT_EQ(Cell(1, 1, 1), StoredGlyph('S'));
  EXPECT_EQ(Cell(1, 2, 2), StoredGlyph('p'));
}

// What the export sees: each line's place, text, link and how much of it the file filled,
// without a column buffer.
TEST_F(ArticlesTest, LayOutHandsEveryLineOverWithoutDrawing) {
  struct Seen {
    int column, line, link, file_chars;
    std::string text;
  };
  std::vector<Seen> seen;
  pc::MachineConfig config;
  config.files = ArticleFiles({ColumnText({"Xplain", "\"Link"}) + "\"Second column", "ignored"});
  pc::Machine machine(config);
  const int code = machine.Run([&] {
    // LayOutArticle hands each line to the callback with the context pointer instead of drawing,
    // so no buffers are allocated here.
    vx::LayOutArticle(
        1,
        [](const vx::ArticleLine& l, void* context) {
          static_cast<std::vector<Seen>*>(context)->push_back(
              {l.column, l.line, l.link, l.file_chars, std::string(l.text, l.text + 40)});
        },
        &seen);
  });
  ASSERT_EQ(code, 0) << machine.last_stop().report;
  // Two columns of 15 lines each, all reported, the empty ones included.
  ASSERT_EQ(seen.size(), 30u);
  // The marker position is a space in the handed-over text as well.
  EXPECT_EQ(seen[0].text, " plain" + Repeat(' ', 34));
  EXPECT_EQ(seen[1].text, " Link" + Repeat(' ', 35));
  EXPECT_EQ(seen[15].text, " Second column" + Repeat(' ', 26));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].column, 1 + static_cast<int>(i) / 15) << i;
    EXPECT_EQ(seen[i].line, 1 + static_cast<int>(i) % 15) << i;
    EXPECT_EQ(seen[i].link, i == 1 ? 2 : i == 15 ? 3 : 0) << i;
    // file_chars counts the characters taken from the file: full lines in the first column, 14 for
    // the quoted line, then 0 for the padding lines.
    EXPECT_EQ(seen[i].file_chars, i < 15 ? 40 : i == 15 ? 14 : 0) << i;
  }
  // Laying out also sets the last left column: 2 columns give 1.
  EXPECT_EQ(vx::LinkTable[0], 1);
}

TEST_F(ArticlesTest, OtherArticlesDrawTheQuoteAndKeepTheContentsLinks) {
  pc::MachineConfig config;
  config.files = ArticleFiles({ColumnText({"\"Second"}), ColumnText({"\"Quoted", "\"Again"})});
  pc::Machine machine(config);
  machine.Run([&] {
    vx::AllocateColumnBuffers();
    vx::LoadArticle(1);
    // Article 2 is loaded after the contents page, so its quotes are drawn and its lines add no
    // links.
    vx::LoadArticle(2);
  });
  EXPECT_EQ(Cell(1, 1, 0), StoredGlyph('"'));
  EXPECT_EQ(Cell(1, 2, 0), StoredGlyph('"'));
  EXPECT_EQ(vx::LinkTable[1], 2);
  EXPECT_EQ(vx::LinkTable[2], 0);
}

TEST_F(ArticlesTest, BufferTwentyOneAndUnusedColumnsAreBlankAfterEveryLoad) {
  pc::MachineConfig config;
  config.files = ArticleFiles({Repeat('#', 13000), "short"});
  pc::Machine machine(config);
  machine.Run([&] {
    vx::AllocateColumnBuffers();
    // Fills buffer 21 with a pattern, so the check below shows that the load cleared it.
    std::fill(vx::ColumnTable[21], vx::ColumnTable[21] + vx::ColumnBufferBytes, 0xA5);
    vx::LoadArticle(1);
    EXPECT_TRUE(ColumnBlank(21));
    // 13000 characters are more than 20 columns hold, so column 20 is drawn and column 21 stays
    // blank.
    EXPECT_FALSE(ColumnBlank(20));
    std::fill(vx::ColumnTable[21], vx::ColumnTable[21] + vx::ColumnBufferBytes, 0x5A);
    // A short article after a long one: columns 2 to 21 must be cleared of both the earlier text
    // and the pattern.
    vx::LoadArticle(2);
    for (int column = 2; column <= 21; ++column) EXPECT_TRUE(ColumnBlank(column)) << column;
  });
}

TEST_F(ArticlesTest, ColumnBuffersComeFromTheHeapZeroed) {
  pc::MachineConfig config;
  pc::Machine machine(config);
  uint32_t before = 0, after = 0;
  machine.Run([&] {
    before = machine.dos().free_memory();
    vx::AllocateColumnBuffers();
    after = machine.dos().free_memory();
  });
  // 21 buffers of 9600 bytes each come out of DOS memory, and each starts zeroed.
  EXPECT_EQ(before - after, 21u * 9600u);
  for (int column = 1; column <= 21; ++column) {
    ASSERT_NE(vx::ColumnTable[column], nullptr);
    EXPECT_TRUE(ColumnBlank(column));
  }
}

// An index of these sizes over a text file of `text_bytes` times `fill`.
pc::MachineConfig IndexAndTexts(const std::vector<int32_t>& sizes, size_t text_bytes, char fill) {
  pc::MachineConfig config;
  // Builds the index and the text file separately, so their sizes need not agree.
  config.files["DATA.002"] = viewer_test::FileOf(viewer_test::ArticleIndex(sizes));
  config.files["DATA.001"] = viewer_test::FileOf(pc::FileBytes(text_bytes, static_cast<uint8_t>(fill)));
  return config;
}

// Renders article 1; what the run's error stop reported, or nothing. The column buffers are
// the machine's and live as long as it does.
std::string RenderFirstArticle(pc::Machine& machine) {
  // If the error stop ends the run, the load never returns and the report holds its message;
  // otherwise the report is empty.
  machine.Run([&] {
    vx::AllocateColumnBuffers();
    vx::LoadArticle(1);
  });
  return machine.last_stop().report;
}

// A negative size in a damaged index would ask for a negative number of bytes: the article
// is then empty instead of a read past the text buffer.
TEST_F(ArticlesTest, ANegativeSizeRendersOneBlankColumn) {
  // A size of -5 over 700 bytes of text.
  pc::Machine machine(IndexAndTexts({-5}, 700, 'k'));
  EXPECT_EQ(RenderFirstArticle(machine), "");
  EXPECT_EQ(vx::LinkTable[0], 1);
  // One blank column: last left column 1 and the full bar of 80.
  EXPECT_EQ(vx::BarLength, 80);
  EXPECT_TRUE(ColumnBlank(1));
}

// Twenty columns are all a page can show: what an article holds beyond them is never read,
// so a text file that ends there is whole enough.
TEST_F(ArticlesTest, AnArticleLongerThanTwentyColumnsNeedsOnlyThoseInItsFile) {
  // 20000 bytes claimed and 12000 present: exactly 20 columns of 600.
  pc::Machine machine(IndexAndTexts({20000}, 12000, 'z'));
  EXPECT_EQ(RenderFirstArticle(machine), "");
  EXPECT_EQ(vx::LinkTable[0], 19);
  EXPECT_EQ(Cell(20, 15, 39), StoredGlyph('z'));
  EXPECT_TRUE(ColumnBlank(21));
}

struct CountCase {
  size_t index_bytes;
  uint8_t count;
};

TEST_F(ArticlesTest, CountIsTheNumberOfWholeIndexEntriesInEightBits) {
  // Counts whole 4-byte entries kept in 8 bits: 7 / 4 = 1, 1023 / 4 = 255, 1024 / 4 = 256 wraps to
  // 0, and 1030 / 4 = 257 to 1.
  const CountCase cases[] = {{0, 0}, {4, 1}, {7, 1}, {40, 10}, {1023, 255}, {1024, 0}, {1030, 1}};
  for (const auto& c : cases) {
    pc::MachineConfig config;
    config.files["DATA.002"] = viewer_test::FileOf(pc::FileBytes(c.index_bytes, 0));
    pc::Machine machine(config);
    // Starts at 0xEE, so a count that was never stored shows up.
    uint8_t count = 0xEE;
    machine.Run([&] { count = vx::CountArticles(); });
    EXPECT_EQ(count, c.count) << c.index_bytes;
  }
}

// article is the one to load; error_number is both the expected exit code and a number the report
// must contain.
struct DamagedCase {
  const char* what;
  pc::MemoryFiles files;
  uint16_t article;
  int error_number;
};

TEST_F(ArticlesTest, DamagedFilesEndTheProgramWithTheErrorStop) {
  auto index_only = [](std::vector<int32_t> sizes, size_t text_bytes) {
    return pc::MemoryFiles{{"DATA.002", viewer_test::FileOf(viewer_test::ArticleIndex(sizes))},
                           {"DATA.001", viewer_test::FileOf(pc::FileBytes(text_bytes, 'a'))}};
  };
  auto truncated_index = index_only({10, 10}, 20);
  // Six bytes: one whole entry and two bytes of the second.
  truncated_index["DATA.002"] = viewer_test::FileOf(pc::FileBytes(6, 0));
  // Short reads stop with error 100, and a missing file with 2.
  const DamagedCase cases[] = {
      {"index shorter than the article number", index_only({10}, 10), 2, 100},
      {"index entry cut short", truncated_index, 2, 100},
      {"texts shorter than their sizes", index_only({10, 700}, 300), 2, 100},
      {"texts short in a later chunk", index_only({1300}, 1299), 1, 100},
      {"texts missing", {{"DATA.002", viewer_test::FileOf(viewer_test::ArticleIndex({5}))}}, 1, 2},
      {"index missing", {{"DATA.001", viewer_test::FileOf(pc::FileBytes(5, 'a'))}}, 1, 2},
      // The offset wraps to 3 - 5 in 32 bits: far past the end of the texts.
      {"sizes that add up past 32 bits", index_only({0x7FFFFFFF, 0x7FFFFFFF, 5}, 10), 3, 100},
  };
  for (const auto& c : cases) {
    pc::MachineConfig config;
    config.files = c.files;
    pc::Machine machine(config);
    bool returned = false;
    const int code = machine.Run([&] {
      vx::AllocateColumnBuffers();
      vx::LoadArticle(c.article);
      // Set only if LoadArticle returns; the error stop must end the run before this line.
      returned = true;
    });
    EXPECT_FALSE(returned) << c.what;
    EXPECT_EQ(code, c.error_number) << c.what;
    EXPECT_NE(machine.last_stop().report.find(std::to_string(c.error_number)), std::string::npos) << c.what;
  }
}

TEST_F(ArticlesTest, CountingWithoutAnIndexEndsWithTheErrorStop) {
  pc::Machine machine(pc::MachineConfig{});
  // No files at all: counting cannot open the index and stops with error 2.
  const int code = machine.Run([&] { vx::CountArticles(); });
  EXPECT_EQ(code, 2);
  EXPECT_NE(machine.last_stop().report.find("2"), std::string::npos);
}

}  // namespace
