// The whole of an input file of a command, read without exceptions from the system, so that
// every way a read can fail (a folder, a device, a missing or unreadable file, an input/output
// error) ends the command with one line that names the file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Files larger than this are refused rather than read: no song, module, picture or article
// comes near it, and a device that never ends (/dev/zero) must not fill the memory.
constexpr uint64_t kMaxInputBytes = 256ull << 20;

// Reads `path` into `bytes`. Returns an empty text on success, else what went wrong without
// the path: "is a folder, not WHAT", "cannot be opened: REASON", "cannot be read: REASON".
std::string ReadInputFile(const std::string& path, std::string_view what, std::vector<uint8_t>& bytes);

// The same for pack and unpack, whose faults are thrown: a PackFault naming `path`. A path that
// is not a regular file is refused: a device or a pipe could block or never end.
std::vector<uint8_t> ReadInputFile(const std::filesystem::path& path, std::string_view what);
std::string ReadInputText(const std::filesystem::path& path, std::string_view what);

// Throws PackFault naming `path` unless it is a regular file; `what` names the kind of file
// expected there ("a song file").
void RequireRegularFile(const std::filesystem::path& path, std::string_view what);

}  // namespace tools
