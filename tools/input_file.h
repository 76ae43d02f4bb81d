// Reading the tools' input files whole, with a fault that names the path and what is wrong.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// The bytes of a regular file. Throws PackFault naming `path`: missing, a folder, not a regular
// file (a device or a pipe would never end or block), or unreadable with the system's reason.
std::vector<uint8_t> ReadInputFile(const std::filesystem::path& path);
std::string ReadInputText(const std::filesystem::path& path);

// Throws PackFault naming `path` unless it is a regular file; `what` names the kind of file
// expected there ("a song file").
void RequireRegularFile(const std::filesystem::path& path, const std::string& what);

}  // namespace tools
