// The built-in font: the placements every page relies on, and the tall letters made from it.
#include "viewer/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "viewer/font_glyphs.h"

namespace {

// Code c's 16 rows begin at byte 4 + 16 * c; the first 4 bytes of PageFont come before glyph 0.
std::vector<uint8_t> Glyph(int c) {
  return std::vector<uint8_t>(vx::PageFont + 4 + 16 * c, vx::PageFont + 20 + 16 * c);
}

// The program starts with the drawn glyphs in place; only start-up's preparation (which other
// tests may already have run) changes codes 127..177.
TEST(PageFontAtStart, HoldsTheDrawnGlyphs) {
  for (int i = 0; i < vx::PageFontBytes; ++i) {
    // Codes 127 to 177 are skipped because PrepareFont may already have rewritten them; bytes 0 to
    // 3 and every other glyph must match the stored font.
    const int code = (i - 4) / 16;
    if (i < 4 || code < 127 || code > 177) {
      ASSERT_EQ(vx::PageFont[i], vx::kStoredPageFont[i]) << "byte " << i;
    }
  }
  // Row 7 of 'A' is its bar.
  EXPECT_EQ(Glyph('A')[7], 0xFE);
}

// Each test starts from the font as the program is loaded with it, before start-up prepares it.
class PageFontTest : public ::testing::Test {};

TEST_F(PageFontTest, CapitalAIsTheFixedBitmap) {
  const std::vector<uint8_t> a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                  0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Glyph('A'), a);
}

TEST_F(PageFontTest, RowEightOfEachCapitalIsTheStretchedRow) {
  // Row 8 of A to Y, the 25 capitals that get tall forms in codes 128 to 177.
  const std::array<uint8_t, 25> row8 = {0xC6, 0xC6, 0xC0, 0xC6, 0xC0, 0xC0, 0xC6, 0xC6, 0x18, 0x0C, 0xD8, 0xC0, 0xC6,
                                        0xC6, 0xC6, 0xC0, 0xC6, 0xCC, 0x06, 0x18, 0xC6, 0xC6, 0xD6, 0x38, 0x18};
  for (int k = 0; k < 25; ++k) EXPECT_EQ(Glyph('A' + k)[8], row8[k]) << char('A' + k);
}

TEST_F(PageFontTest, CapitalsAndDigitsStandOnRowsTwoToEleven) {
  std::vector<int> codes;
  for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
  for (int c = '0'; c <= '9'; ++c) codes.push_back(c);
  for (int c : codes) {
    const auto g = Glyph(c);
    // Rows 0 and 1 are empty, rows 2 and 11 have ink, and rows 12 to 15 are empty for all but Q.
    EXPECT_EQ(g[0] | g[1], 0) << char(c);
    EXPECT_NE(g[2], 0) << char(c);
    EXPECT_NE(g[11], 0) << char(c);
    if (c != 'Q') {
      EXPECT_EQ(g[12] | g[13] | g[14] | g[15], 0) << char(c);
    }
  }
  const auto q = Glyph('Q');
  EXPECT_NE(q[12], 0);
  // Q's tail reaches row 13.
  EXPECT_EQ(q[13], 0x06);
  EXPECT_EQ(q[14] | q[15], 0);
}

TEST_F(PageFontTest, LowerCaseSitsOnTheXHeightWithAscendersAndDescenders) {
  const std::string ascenders = "bdfhklt";
  const std::string descenders = "gjpqy";
  for (int c = 'a'; c <= 'z'; ++c) {
    const auto g = Glyph(c);
    const bool tall = ascenders.find(char(c)) != std::string::npos;
    const bool dotted = c == 'i' || c == 'j';
    const bool deep = descenders.find(char(c)) != std::string::npos;
    // Rows 0, 1 and 15 are empty for every lower-case letter.
    EXPECT_EQ(g[0] | g[1] | g[15], 0) << char(c);
    // Letters without an ascender or a dot leave rows 2 to 4 empty; t counts as tall here but need
    // not reach row 2.
    if (!tall && !dotted) {
      EXPECT_EQ(g[2] | g[3] | g[4], 0) << char(c);
    }
    if (tall && c != 't') {
      EXPECT_NE(g[2], 0) << char(c);
    }
    // Row 5 or 6 carries the x-height of every letter.
    EXPECT_NE(g[5] | g[6], 0) << char(c);
    // Descenders reach row 14; the other letters end on row 11.
    if (deep) {
      EXPECT_NE(g[14], 0) << char(c);
    } else {
      EXPECT_NE(g[11], 0) << char(c);
      EXPECT_EQ(g[12] | g[13] | g[14], 0) << char(c);
    }
  }
}

TEST_F(PageFontTest, FixedSymbolsShadesAndBlanks) {
  std::vector<uint8_t> small(16, 0);
  // Code 127 is two small marks, on rows 3 and 11.
  small[3] = small[11] = 0x30;
  EXPECT_EQ(Glyph(127), small);
  // Code 177 alternates 0x54 and 0xAA, starting with 0x54 on row 0.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(Glyph(177)[r], r % 2 == 0 ? 0x54 : 0xAA) << r;
  for (int c : {0, 32, 255}) EXPECT_EQ(Glyph(c), std::vector<uint8_t>(16, 0)) << c;
  EXPECT_EQ(Glyph(219), std::vector<uint8_t>(16, 0xFF));
  // The first and fourth bytes before glyph 0 are 1.
  EXPECT_EQ(vx::PageFont[0], 0x01);
  EXPECT_EQ(vx::PageFont[3], 0x01);
}

// Neighbouring cells join: every shade, block and box-drawing glyph runs out to at least two
// edges of its cell (a corner to two, a line to both of its ends).
TEST_F(PageFontTest, ShadesAndBoxDrawingReachTheCellEdges) {
  for (int c = 176; c <= 223; ++c) {
    const auto g = Glyph(c);
    uint8_t all_rows = 0;
    for (uint8_t row : g) all_rows |= row;
    // Counts the edges the glyph touches: top row, bottom row, leftmost column (bit 0x80) and
    // rightmost column (bit 0x01).
    const int edges = (g[0] != 0) + (g[15] != 0) + ((all_rows & 0x80) != 0) + ((all_rows & 0x01) != 0);
    EXPECT_GE(edges, 2) << c;
  }
  // The single vertical line runs through every row, the horizontal one across the whole row.
  const auto vertical = Glyph(179);
  EXPECT_EQ(std::count(vertical.begin(), vertical.end(), 0), 0);
  const auto horizontal = Glyph(196);
  // Exactly one full row makes up the horizontal line.
  EXPECT_EQ(std::count(horizontal.begin(), horizontal.end(), 0xFF), 1);
}

TEST_F(PageFontTest, TallAIsTheCapitalStretchedOverTwoCells) {
  vx::PrepareFont();
  // Capital A's rows 1 to 8, then its row 8 repeated eight times.
  const std::vector<uint8_t> upper = {0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6,
                                      0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6};
  // A's row 8 nine times, its rows 9 to 11, its empty rows 13 to 15, and a blank last row.
  const std::vector<uint8_t> lower = {0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6,
                                      0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Glyph(128), upper);
  EXPECT_EQ(Glyph(129), lower);
}

TEST_F(PageFontTest, EveryTallLetterFollowsItsCapital) {
  vx::PrepareFont();
  for (int k = 0; k < 25; ++k) {
    // Compares with the stored font, because PageFont's tall codes now hold what PrepareFont
    // wrote.
    const auto capital = std::vector<uint8_t>(vx::kStoredPageFont.begin() + 4 + 16 * ('A' + k),
                                              vx::kStoredPageFont.begin() + 20 + 16 * ('A' + k));
    const auto upper = Glyph(128 + 2 * k);
    const auto lower = Glyph(129 + 2 * k);
    // Upper cell: capital rows 1 to 8, then row 8 repeated. Lower cell: row 8 repeated, rows 9 to
    // 11, row 12 skipped, rows 13 to 15, and a blank last row.
    for (int r = 0; r <= 7; ++r) EXPECT_EQ(upper[r], capital[r + 1]) << char('A' + k) << r;
    for (int r = 8; r <= 15; ++r) EXPECT_EQ(upper[r], capital[8]) << char('A' + k) << r;
    for (int r = 0; r <= 8; ++r) EXPECT_EQ(lower[r], capital[8]) << char('A' + k) << r;
    for (int r = 9; r <= 11; ++r) EXPECT_EQ(lower[r], capital[r]) << char('A' + k) << r;
    // Y, k = 24, is left out here: its lower cell is code 177, checked separately.
    if (k < 24) {
      for (int r = 12; r <= 14; ++r) EXPECT_EQ(lower[r], capital[r + 1]) << char('A' + k) << r;
      EXPECT_EQ(lower[15], 0) << char('A' + k);
    }
  }
}

TEST_F(PageFontTest, TallQKeepsItsTailAndTallYEndsInTheShade) {
  vx::PrepareFont();
  // Q is k = 16, so its lower cell is 129 + 32; row 12 takes capital row 13, the 0x06 tail.
  EXPECT_EQ(Glyph(161)[12], 0x06);  // lower cell of 'Q'
  EXPECT_EQ(Glyph(161)[13], 0x00);
  const auto y = Glyph(177);
  EXPECT_EQ(y[11], vx::kStoredPageFont[4 + 16 * 'Y' + 11]);
  // Rows 12 to 15 of Y's lower cell keep the 0x54 and 0xAA shade rows.
  EXPECT_EQ(std::vector<uint8_t>(y.begin() + 12, y.end()), (std::vector<uint8_t>{0x54, 0xAA, 0x54, 0xAA}));
}

TEST_F(PageFontTest, OnlyTheTallLetterCodesChangeAndASecondRunChangesNothing) {
  vx::PrepareFont();
  std::array<uint8_t, vx::PageFontBytes> once;
  std::copy(vx::PageFont, vx::PageFont + vx::PageFontBytes, once.begin());
  for (int i = 0; i < vx::PageFontBytes; ++i) {
    const int code = (i - 4) / 16;
    if (i < 4 || code < 127 || code > 177) {
      EXPECT_EQ(once[i], vx::kStoredPageFont[i]) << "byte " << i;
    }
  }
  // Code 127 stays as stored, although it lies in the range the loop skips.
  EXPECT_EQ(Glyph(127), std::vector<uint8_t>(vx::kStoredPageFont.begin() + 4 + 16 * 127,
                                             vx::kStoredPageFont.begin() + 20 + 16 * 127));
  // A second preparation must leave every byte as the first one left it.
  vx::PrepareFont();
  EXPECT_TRUE(std::equal(once.begin(), once.end(), vx::PageFont));
}

}  // namespace
