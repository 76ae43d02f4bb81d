// The markup's layout rules where lines meet column ends, and its verbatim and rule blocks.
#include <gtest/gtest.h>

#include "tools/markup.h"
#include "tools/cp437.h"
#include "tools/pack_fault.h"

namespace {

std::vector<std::string> LayOut(const std::string& text, bool contents = false) {
  // Link titles "One" and "Two" are available for the contents page's links.
  return tools::LayOutArticle(tools::ParseArticle("a.txt", text), contents, {"One", "Two"});
}

// `n` one-line paragraphs: with the blanks between them they fill 2n - 1 lines.
std::string Paragraphs(int n) {
  // For example, n = 3 gives "p0\n\np1\n\np2\n\n".
  std::string text;
  for (int i = 0; i < n; ++i) text += "p" + std::to_string(i) + "\n\n";
  return text;
}

TEST(PackMarkup, ADropCapThatWouldStartOnALastLineMovesToTheNextColumn) {
  // Seven paragraphs fill lines 1..13; the blank makes line 14; the drop cap would start on 15.
  const auto lines = LayOut(Paragraphs(7) + "^Moved down.\n");
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[14], std::string(40, ' '));
  EXPECT_EQ(static_cast<uint8_t>(lines[15][1]), tools::TallUpper('M'));
  EXPECT_EQ(static_cast<uint8_t>(lines[16][1]), tools::TallLower('M'));
  EXPECT_EQ(lines[15].substr(2, 8), " oved do");
}

TEST(PackMarkup, ADropCapStartingOnTheLastLineButOneStays) {
  std::string text = "```\n";
  for (int i = 0; i < 12; ++i) text += "v\n";
  const auto lines = LayOut(text + "```\n^Stays.\n");  // 12 lines, a blank, the cap on 14 and 15
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(static_cast<uint8_t>(lines[13][1]), tools::TallUpper('S'));
  EXPECT_EQ(static_cast<uint8_t>(lines[14][1]), tools::TallLower('S'));
  // Everything after the cap on the lower line is blank.
  EXPECT_EQ(lines[14].substr(2), std::string(38, ' '));
}

TEST(PackMarkup, AColumnBreakStartsTheNextColumnWithoutABlank) {
  const auto lines = LayOut("first\n@column\nsecond\n");
  // The first column is padded to 15 lines before "second" appears.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0].substr(0, 6), " first");
  for (int i = 1; i < 15; ++i) EXPECT_EQ(lines[i], std::string(40, ' ')) << i;
  EXPECT_EQ(lines[15].substr(0, 7), " second");
}

TEST(PackMarkup, AHeadingKeepsItsRuleInTheSameColumn) {
  const auto lines = LayOut(Paragraphs(7) + "## Part\n");  // the heading would start on line 15
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[15].substr(0, 5), " Part");
  EXPECT_EQ(static_cast<uint8_t>(lines[16][1]), 0xC4);
}

TEST(PackMarkup, VerbatimKeepsBlanksAndRulesCrossTheColumn) {
  const auto lines = LayOut("```\n  a  b\n\n    c\n```\n@rule\n");
  ASSERT_EQ(lines.size(), 5u);
  // Verbatim lines keep their own spaces after the free first position.
  EXPECT_EQ(lines[0], "   a  b" + std::string(33, ' '));
  EXPECT_EQ(lines[1], std::string(40, ' '));
  EXPECT_EQ(lines[2], "     c" + std::string(34, ' '));
  // The rule fills all 39 positions after the free first one.
  EXPECT_EQ(lines[4], ' ' + std::string(39, '\xC4'));
}

TEST(PackMarkup, CommentsAreLeftOutAndABackslashKeepsADirectiveAsText) {
  const auto lines = LayOut("% not shown\n\\# shown\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 8), " # shown");
}

TEST(PackMarkup, EveryLineKeepsTheFirstPositionFree) {
  const auto lines =
      LayOut("# Contents\n\nSome words that fill a line of the contents page to its end.\n@links\n", true);
  for (const auto& line : lines) {
    ASSERT_EQ(line.size(), 40u);
    // The link marker is the only thing allowed in position 0.
    if (line[0] != tools::kLinkMarker) {
      EXPECT_EQ(line[0], ' ') << line;
    }
  }
  // A word that doesn't fit moves to the next line, leaving the rest of this line blank.
  EXPECT_EQ(lines[3], " Some words that fill a line of the     ");
  EXPECT_EQ(lines.back().substr(0, 7), "\" \x10 Two");
}

TEST(PackMarkup, ALongWordIsCut) {
  const auto lines = LayOut(std::string(45, 'w') + " end\n");
  ASSERT_EQ(lines.size(), 2u);
  // 39 w's fill the first line, and the remaining 6 start the next line.
  EXPECT_EQ(lines[0], ' ' + std::string(39, 'w'));
  EXPECT_EQ(lines[1].substr(0, 11), " wwwwww end");
}

// The links directive is allowed only when laying out the contents page.
TEST(PackMarkup, LinksOutsideTheContentsAreRefused) { EXPECT_THROW(LayOut("@links\n"), tools::PackFault); }

}  // namespace
