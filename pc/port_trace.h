// The port trace: every port access of the program, in the order made, kept in memory for a
// test and written to a file for the user (--trace-ports), one line each.
#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace pc {

// One port access of the program, as the trace shows it.
struct PortAccess {
  bool out = false;
  int width = 8;
  uint16_t port = 0;
  uint16_t value = 0;
  bool operator==(const PortAccess&) const = default;
};
std::string FormatPortAccess(const PortAccess& a);  // "out8 0323 4c"

// Accesses come from the program's thread and from the timer interrupt on the sound thread.
class PortTrace {
 public:
  explicit PortTrace(bool keep_in_memory) : keep_(keep_in_memory) {}
  PortTrace(const PortTrace&) = delete;
  PortTrace& operator=(const PortTrace&) = delete;

  // The file stays the caller's: it is neither flushed nor closed here. After a failed write
  // nothing more goes to it.
  void SetFile(std::FILE* file) { file_ = file; }
  // The errno of the first failed write to the file, or 0.
  int file_error() const { return file_error_; }
  bool active() const { return keep_ || file_ != nullptr; }
  void Record(const PortAccess& access);
  const std::vector<PortAccess>& accesses() const { return accesses_; }
  void Clear();

 private:
  const bool keep_;
  std::FILE* file_ = nullptr;
  int file_error_ = 0;
  std::mutex mutex_;
  std::vector<PortAccess> accesses_;
};

}  // namespace pc
