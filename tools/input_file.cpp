// Input files read whole.
#include "tools/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/pack_fault.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// Owns one file descriptor and closes it once on destruction; the copy operations are deleted so
// it cannot be closed twice, and a negative value from a failed open is never closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string ReadInputFile(const std::string& path, std::string_view what, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Clears the bytes so that a refused file leaves nothing behind; the limit is named in MiB, 256
  // here.
  const auto too_large = [&] {
    bytes.clear();
    return "is larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB, too large for " + std::string(what);
  };
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return "cannot be opened: " + std::string(std::strerror(errno));
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return "cannot be read: " + std::string(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return "is a folder, not " + std::string(what);
  // A regular file's size is checked before reading; pipes and devices give no useful size, so the
  // same limit is kept while reading.
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxInputBytes) return too_large();
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t block[65536];
  for (;;) {
    const ssize_t n = read(fd.get(), block, sizeof block);
    // A read of 0 bytes is the end of the file: success, with an empty text.
    if (n == 0) return {};
    // A read cut short by a signal is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before anything else can change it.
      const int error = errno;
      bytes.clear();
      return "cannot be read: " + std::string(std::strerror(error));
    }
    if (bytes.size() + static_cast<size_t>(n) > kMaxInputBytes) return too_large();
    bytes.insert(bytes.end(), block, block + n);
  }
}

void RequireRegularFile(const fs::path& path, std::string_view what) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // A missing path is told apart before `ec`, which is also set for a missing path.
  if (status.type() == fs::file_type::not_found) throw PackFault(path.string(), 0, "missing");
  if (ec) throw PackFault(path.string(), 0, "cannot be read: " + ec.message());
  if (status.type() == fs::file_type::directory)
    throw PackFault(path.string(), 0, "is a folder, not " + std::string(what));
  if (status.type() != fs::file_type::regular)
    throw PackFault(path.string(), 0, "is a device, pipe or socket, not " + std::string(what));
}

std::vector<uint8_t> ReadInputFile(const fs::path& path, std::string_view what) {
  RequireRegularFile(path, what);
  std::vector<uint8_t> bytes;
  if (const std::string error = ReadInputFile(path.string(), what, bytes); !error.empty())
    throw PackFault(path.string(), 0, error);
  return bytes;
}

std::string ReadInputText(const fs::path& path, std::string_view what) {
  const std::vector<uint8_t> bytes = ReadInputFile(path, what);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tools
