// Output files that replace their targets whole.
#include "host/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// The permissions a newly created file gets: those of the file it replaces, else 0666 less the
// umask, as fopen would have given.
mode_t NewFileMode(const struct stat* existing) {
  // Keeps the permission bits and the setuid, setgid and sticky bits; the file-type bits of
  // st_mode are masked off.
  if (existing) return existing->st_mode & 07777;
  // umask can only be read by setting it, so it is set to 0 and put straight back; with a umask of
  // 022 the result is 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string ReplacingFile::Open(const std::string& path) {
  // A second Open on the same object first drops the stream and temporary file of the first.
  Abandon();
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return ErrorText(EISDIR);
  // fopen with "wb" truncates the node in place; temporary_ stays empty, so Commit renames
  // nothing.
  if (exists && !S_ISREG(st.st_mode)) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return ErrorText(errno);
    target_ = path;
    return {};
  }
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The temporary file sits in the target's folder so the rename stays within one file system:
  // 'out/pic.png' gives 'out/.pic.png.XXXXXX'.
  std::string pattern = dir + "." + name + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return ErrorText(errno);
  // mkstemp creates the file with mode 0600; fchmod gives it the mode the target would have had.
  if (fchmod(fd, NewFileMode(exists ? &st : nullptr)) != 0 || !(file_ = fdopen(fd, "wb"))) {
    int error = errno;
    close(fd);
    unlink(pattern.c_str());
    return ErrorText(error);
  }
  target_ = path;
  temporary_ = pattern;
  return {};
}

std::string ReplacingFile::Commit() {
  if (!file_) return ErrorText(EBADF);
  bool failed = std::ferror(file_) != 0;
  int error = failed ? EIO : 0;
  // An earlier stream error comes first and reads as EIO; flush and close errors give the reason
  // only when nothing failed before. The stream is closed whatever happened.
  if (std::fflush(file_) != 0 && !failed) failed = true, error = errno;
  if (std::fclose(file_) != 0 && !failed) failed = true, error = errno;
  file_ = nullptr;
  if (!failed && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0)
    failed = true, error = errno;
  if (failed) {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    return ErrorText(error ? error : EIO);
  }
  temporary_.clear();
  return {};
}

void ReplacingFile::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
  ReplacingFile out;
  if (std::string error = out.Open(path); !error.empty()) return error;
  // An empty text writes nothing but still replaces the target with an empty file.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size()) {
    int error = errno;
    out.Abandon();
    return ErrorText(error ? error : EIO);
  }
  return out.Commit();
}

}  // namespace host
