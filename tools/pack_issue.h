// pack: an authoring folder (articles/, art/, songs/) into the six data files of an issue.
#pragma once
#include <string>

namespace tools {

// The names looked for inside the authoring folder.
constexpr const char* kArticlesFolder = "articles";
constexpr const char* kOrderFile = "articles/order.list";
constexpr const char* kTitlePicture = "art/title.png";
constexpr const char* kLogoBand = "art/logo.png";
constexpr const char* kSongsFolder = "songs";

// Writes DATA.001 .. DATA.006 into `dir` (made if missing). Throws PackFault at the first fault
// of the input; nothing is written then. Returns the number of articles.
int PackIssue(const std::string& src, const std::string& dir);

}  // namespace tools
