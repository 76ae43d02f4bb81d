// Input files read whole.
#include "tools/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/pack_fault.h"

namespace tools {

namespace fs = std::filesystem;

void RequireRegularFile(const fs::path& path, const std::string& what) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) throw PackFault(path.string(), 0, "missing");
  if (ec) throw PackFault(path.string(), 0, "cannot be read: " + ec.message());
  if (status.type() == fs::file_type::directory) throw PackFault(path.string(), 0, "a folder, not " + what);
  if (status.type() != fs::file_type::regular)
    throw PackFault(path.string(), 0, "a device, pipe or socket, not " + what);
}

std::string ReadInputText(const fs::path& path) {
  RequireRegularFile(path, "a file");
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw PackFault(path.string(), 0, std::string("cannot be read: ") + std::strerror(errno));
  std::string text;
  char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) text.append(block, n);
  if (std::ferror(file.get()))
    throw PackFault(path.string(), 0, std::string("cannot be read: ") + std::strerror(errno));
  return text;
}

std::vector<uint8_t> ReadInputFile(const fs::path& path) {
  const std::string text = ReadInputText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace tools
