// Recording files opened without emptying them until the run starts.
#include "host/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

RecordingFile::~RecordingFile() {
  if (file_) std::fclose(file_);
  if (created_ && !started_) unlink(path_.c_str());
}

std::string RecordingFile::Open(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  created_ = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  path_ = path;
  // "w" on a descriptor neither creates nor empties: the file stays as it is until Start.
  file_ = fdopen(fd, "w");
  if (!file_) {
    const int error = errno;
    close(fd);
    if (created_) unlink(path.c_str());
    created_ = false;
    return std::strerror(error);
  }
  return {};
}

std::string RecordingFile::Start() {
  started_ = true;
  struct stat st;
  if (fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fileno(file_), 0) != 0)
    return std::strerror(errno);
  return {};
}

std::FILE* RecordingFile::Release() {
  std::FILE* file = file_;
  file_ = nullptr;
  return file;
}

}  // namespace host
