// Helpers of the host tests: a scratch folder, files read whole, a run of the reader with its
// standard output and error captured.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host_test {

// A fresh empty folder under the system's temporary folder, removed by the destructor.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at);
uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at);

// While it lives, no regular file grows past `bytes` (writes beyond fail with EFBIG, as on a
// full disk): a failing disk without filling one.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  uint64_t previous_ = 0;
  void (*previous_handler_)(int) = nullptr;
};

struct ReaderRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the reader headless-or-not as the arguments say, with `entry` as the program and
// `stdin_text` (when given) as its standard input through a pipe.
ReaderRun RunReaderCaptured(const std::vector<std::string>& args, const std::function<void()>& entry,
                            const std::map<std::string, std::string>& environment = {},
                            const std::string* stdin_text = nullptr);

// The same with standard input read from `in_fd` (a terminal, say).
ReaderRun RunReaderOnInput(const std::vector<std::string>& args, const std::function<void()>& entry, int in_fd,
                           const std::map<std::string, std::string>& environment = {});

}  // namespace host_test
