// The article markup of an authoring folder (headings, paragraphs, drop caps, verbatim blocks,
// column breaks, the contents page's links) laid out into the reader's 40-character lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr int kLineChars = 40;
constexpr int kColumnLines = 15;
constexpr int kMaxColumns = 20;
constexpr int kMaxArticleBytes = kLineChars * kColumnLines * kMaxColumns;  // 12000
constexpr uint8_t kLinkMarker = 0x22;
// Longest title that fits a link line after the marker and its lead-in.
constexpr int kLinkTitleChars = kLineChars - 4;

enum class BlockKind { kHeading, kSubheading, kParagraph, kDropCap, kVerbatim, kRule, kColumnBreak, kLinks };

// One block of an article; its text is already code page 437 (one byte a character).
struct Block {
  BlockKind kind = BlockKind::kParagraph;
  std::vector<std::string> lines;  // a paragraph's words joined by blanks, or verbatim lines
  std::vector<int> source_lines;   // the source line of each entry of `lines`
};

struct Article {
  std::string file;    // as named in messages
  std::string title;   // code page 437; the first heading, or the file's name
  int title_line = 0;  // where the title stands (0: taken from the file name)
  std::vector<Block> blocks;
};

// Reads one article's markup. Throws PackFault for a fault (file and line).
Article ParseArticle(const std::string& file, const std::string& text);

// Lays an article out into lines of exactly 40 bytes: a blank margin and 39 characters of text.
// On the contents page the margin holds the link marker; `link_titles` are the titles of
// articles 2.. in order. Throws PackFault when a line cannot be laid out or the article passes 12000 bytes.
std::vector<std::string> LayOutArticle(const Article& article, bool is_contents,
                                       const std::vector<std::string>& link_titles);

// The bytes of an article as the reader stores it: its lines back to back, without the blank
// lines at its end.
std::string ArticleBytes(const std::vector<std::string>& lines);

}  // namespace tools
