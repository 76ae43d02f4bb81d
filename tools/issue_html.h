// An issue's articles as UTF-8 text and as one HTML page whose contents lines link to their
// articles, each under the title that the contents page gives it.
#pragma once
#include <string>
#include <vector>

#include "tools/shown_articles.h"

namespace tools {

// The article's lines as UTF-8, one a line, as the reader draws them.
std::string ArticleText(const ShownArticle& article);

// Each article's title by its number: the text of the first contents line that links to it
// (without the arrow that leads a link line in), "Contents" for the contents page, and
// "Article N" for an article that no line links to.
std::vector<std::string> ArticleTitles(const std::vector<ShownArticle>& articles);

// The page: the logo band and title picture (logo.png, title.png beside it), then every
// article under its title.
std::string IssueHtml(const std::vector<ShownArticle>& articles);

}  // namespace tools
