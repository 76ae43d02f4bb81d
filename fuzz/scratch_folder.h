// A folder of the host for the targets that write files: made once per process in the
// system's temporary folder, emptied before each input, removed when the process ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, emptied of what the previous input left.
  const std::filesystem::path& Fresh() {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(entry.path());
    return path_;
  }

 private:
  std::filesystem::path path_;
};

// The one scratch folder of this process.
inline ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

}  // namespace fuzz
