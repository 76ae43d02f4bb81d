// The port trace.
#include "pc/port_trace.h"

#include <cerrno>

namespace pc {

std::string FormatPortAccess(const PortAccess& a) {
  char line[32];
  // Width 8 prints the low byte as two hex digits and any other width prints four, as in "out8
  // 0323 4c"; the longest line, "out16 ffff ffff", fits the 32 bytes.
  if (a.width == 8)
    std::snprintf(line, sizeof line, "%s8 %04x %02x", a.out ? "out" : "in", a.port, a.value & 0xFF);
  else
    std::snprintf(line, sizeof line, "%s16 %04x %04x", a.out ? "out" : "in", a.port, a.value);
  return line;
}

void PortTrace::Record(const PortAccess& access) {
  // This is checked before taking the lock, so an inactive trace costs no locking.
  if (!active()) return;
  std::lock_guard lock(mutex_);
  if (keep_) accesses_.push_back(access);
  if (file_) {
    const std::string line = FormatPortAccess(access);
    if (std::fputs(line.c_str(), file_) == EOF || std::fputc('\n', file_) == EOF) {
      // EIO stands in when errno gives no reason; clearing file_ stops later writes while the
      // in-memory copy goes on.
      file_error_ = errno ? errno : EIO;
      file_ = nullptr;
    }
  }
}

void PortTrace::Clear() {
  std::lock_guard lock(mutex_);
  accesses_.clear();
}

}  // namespace pc
