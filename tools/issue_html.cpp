// The HTML export of an issue.
#include "tools/issue_html.h"

#include "tools/cp437.h"

namespace tools {

namespace {

constexpr uint8_t kLinkArrow = 0x10;  // the arrow that pack puts before a link line's title

// Each code goes through the article mapping, so a tall letter's lower code becomes a blank.
std::string Utf8(const std::string& codes) {
  std::string utf8;
  for (const char c : codes) AppendUtf8(utf8, ArticleCharToUnicode(static_cast<uint8_t>(c)));
  return utf8;
}

// Runs on the UTF-8 text; only these four ASCII characters are replaced, and multibyte sequences
// pass through untouched.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A link line's title: its text without the blanks around it and the arrow before it.
std::string LinkTitle(const std::string& codes) {
  // A line of blanks, an arrow and a title with trailing blanks yields only the title.
  size_t first = codes.find_first_not_of(' ');
  if (first != std::string::npos && static_cast<uint8_t>(codes[first]) == kLinkArrow)
    first = codes.find_first_not_of(' ', first + 1);
  if (first == std::string::npos) return "";
  return Utf8(codes.substr(first, codes.find_last_not_of(' ') + 1 - first));
}

std::string Anchor(int n) { return "article-" + std::to_string(n); }

}  // namespace

std::string ArticleText(const ShownArticle& article) {
  std::string text;
  for (const ShownLine& line : article.lines) text += Utf8(line.codes) + "\n";
  return text;
}

std::vector<std::string> ArticleTitles(const std::vector<ShownArticle>& articles) {
  // Indexed by article number, so entry 0 stays unused and there are count + 1 entries.
  std::vector<std::string> titles(articles.size() + 1);
  if (!articles.empty()) {
    titles[1] = "Contents";
    for (const ShownLine& line : articles.front().lines) {
      // Titles come only from the first article's link lines; the first link to an article wins,
      // and links to 1 or past the last article are ignored.
      if (line.link < 2 || line.link > static_cast<int>(articles.size()) || !titles[line.link].empty()) continue;
      titles[line.link] = LinkTitle(line.codes);
    }
  }
  // Articles that no link names get "Article N".
  for (size_t n = 2; n < titles.size(); ++n)
    if (titles[n].empty()) titles[n] = "Article " + std::to_string(n);
  return titles;
}

std::string IssueHtml(const std::vector<ShownArticle>& articles) {
  const int count = static_cast<int>(articles.size());
  const std::vector<std::string> titles = ArticleTitles(articles);
  std::string html =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Vornelux #4</title>\n"
      "<style>body{background:#00153a;color:#c8d2f0;font-family:sans-serif}"
      "pre{font-family:monospace;font-size:16px;line-height:1.2}a{color:#fff}</style>\n</head>\n<body>\n"
      "<p><img src=\"logo.png\" alt=\"logo\"><br><img src=\"title.png\" alt=\"title picture\"></p>\n";
  for (const ShownArticle& article : articles) {
    const int n = article.number;
    // The section's anchor lets the link lines of other articles jump to it.
    html += "<section id=\"" + Anchor(n) + "\">\n<h2>" + HtmlEscape(titles[n]) + "</h2>\n<pre>";
    for (const ShownLine& line : article.lines) {
      const std::string text = HtmlEscape(Utf8(line.codes));
      // A line that would open an article past the index stops the reader: it leads nowhere here.
      if (line.link >= 1 && line.link <= count)
        html += "<a href=\"#" + Anchor(line.link) + "\">" + text + "</a>\n";
      else
        html += text + "\n";
    }
    html += "</pre>\n";
    // Every article but the contents ends with a link back to it.
    if (n != 1) html += "<p><a href=\"#" + Anchor(1) + "\">Contents</a></p>\n";
    html += "</section>\n";
  }
  return html + "</body>\n</html>\n";
}

}  // namespace tools
