// The whole of an input file of a command, read without exceptions, so that every way a read
// can fail (a folder, a missing or unreadable file, an input/output error) ends the command
// with one line that names the file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Files larger than this are refused rather than read: no song or module comes near it, and a
// device that never ends (/dev/zero) must not fill the memory.
constexpr uint64_t kMaxInputBytes = 256ull << 20;

// Reads `path` into `bytes`. Returns an empty text on success, else what went wrong without
// the path: "is a folder, not WHAT", "cannot be opened: REASON", "cannot be read: REASON".
std::string ReadInputFile(const std::string& path, std::string_view what, std::vector<uint8_t>& bytes);

}  // namespace tools
