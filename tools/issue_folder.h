// The data files of an issue put into their folder together: all of them, or none.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct IssueFile {
  std::string name;  // DATA.001 ..
  std::string_view bytes;
};

// Writes `files` into a temporary folder beside `dir`, then moves them into `dir` (made when
// missing). Other files in `dir` are left alone. Throws PackFault naming the path at fault;
// the files of `dir` are then as they were and the temporary folder is gone.
void PlaceIssueFiles(const std::filesystem::path& dir, const std::vector<IssueFile>& files);

}  // namespace tools
