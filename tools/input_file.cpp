// Input files read whole.
#include "tools/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tools {

namespace {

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
  const auto too_large = [&] {
    bytes.clear();
    return "is larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB, too large for " + std::string(what);
  };
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return "cannot be opened: " + std::string(std::strerror(errno));
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return "cannot be read: " + std::string(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return "is a folder, not " + std::string(what);
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxInputBytes) return too_large();
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t block[65536];
  for (;;) {
    const ssize_t n = read(fd.get(), block, sizeof block);
    if (n == 0) return {};
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      bytes.clear();
      return "cannot be read: " + std::string(std::strerror(error));
    }
    if (bytes.size() + static_cast<size_t>(n) > kMaxInputBytes) return too_large();
    bytes.insert(bytes.end(), block, block + n);
  }
}

}  // namespace tools
