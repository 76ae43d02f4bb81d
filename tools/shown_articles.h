// An issue's articles as the reader shows them, laid out by the viewer's own code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct ShownLine {
  std::string codes;  // 40 character codes as drawn
  int link = 0;       // the article the line opens, 0 for none
};

struct ShownArticle {
  int number = 0;                // 1: the contents page
  std::vector<ShownLine> lines;  // up to the last line that holds text of the file
};

// Every article the reader can open, from its text (DATA.001) and index (DATA.002), laid out
// on a machine that holds the two files. Throws PackFault naming `text_name` when the reader
// would stop on an article with a run-time error.
std::vector<ShownArticle> ShowArticles(const std::vector<uint8_t>& text, const std::vector<uint8_t>& index,
                                       const std::string& text_name);

}  // namespace tools
