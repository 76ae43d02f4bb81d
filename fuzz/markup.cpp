// The authoring markup on any text: an article is parsed and laid out, once as an article and
// once as the contents page with a few link titles, into lines of exactly 40 bytes and at most
// 12000 bytes in all, or refused with a fault that names the file.
#include "tools/markup.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack_fault.h"

namespace {

void LayOut(const tools::Article& article, bool is_contents) {
  static const std::vector<std::string> kTitles = {"Second", "A title of thirty-six characters....", ""};
  std::vector<std::string> lines;
  try {
    lines = tools::LayOutArticle(article, is_contents, kTitles);
  } catch (const tools::PackFault& fault) {
    if (fault.file() != "fuzz.txt") __builtin_trap();
    return;
  }
  for (const std::string& line : lines) {
    if (line.size() != tools::kLineChars) __builtin_trap();
  }
  const std::string bytes = tools::ArticleBytes(lines);
  if (bytes.size() > static_cast<size_t>(tools::kMaxArticleBytes) || bytes.size() % tools::kLineChars != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tools::Article article;
  try {
    article = tools::ParseArticle("fuzz.txt", text);
  } catch (const tools::PackFault& fault) {
    if (fault.file() != "fuzz.txt") __builtin_trap();
    return 0;
  }
  LayOut(article, false);
  LayOut(article, true);
  return 0;
}
