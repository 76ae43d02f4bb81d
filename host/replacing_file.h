// An output file that replaces its target whole, or leaves it as it was.
//
// The bytes go to a temporary file beside the target, which is renamed onto it only when
// everything has been written and closed. A failed run never truncates or removes the user's
// file. A target that exists and is not a regular file (a device such as /dev/null or
// /dev/full, a pipe) is written directly: renaming onto it would replace the node itself.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace host {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Abandon(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Returns an empty text on success, else what went wrong (without the path).
  std::string Open(const std::string& path);
  // The open stream; null before Open and after Commit or Abandon.
  std::FILE* file() const { return file_; }
  // Closes the file and puts it in place. Returns an empty text on success, else what went
  // wrong; on failure the target is left as it was.
  std::string Commit();
  // Closes and removes the temporary file. The target is never touched.
  void Abandon();

 private:
  std::FILE* file_ = nullptr;
  std::string target_;
  std::string temporary_;  // empty when the target is written directly
};

// The whole of `bytes` as the file `path`, through a ReplacingFile. Returns an empty text on
// success, else what went wrong (without the path).
std::string WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace host
