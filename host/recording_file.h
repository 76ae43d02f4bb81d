// The file of a recording (--wav, --trace-ports), opened in two steps so that a run refused
// while it opens its outputs leaves every file as it was: Open creates the file or opens the
// one that is there without emptying it; Start empties it once every output is open. A file
// that Open created is removed again when the run never starts.
#pragma once
#include <cstdio>
#include <string>

namespace host {

class RecordingFile {
 public:
  RecordingFile() = default;
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Returns an empty text on success, else what went wrong (without the path).
  std::string Open(const std::string& path);
  // Empties a regular file (a device or a pipe is written as it is). Returns an empty text on
  // success, else what went wrong.
  std::string Start();
  // The stream, for its new owner to write and close; null before Open.
  std::FILE* Release();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool created_ = false;
  bool started_ = false;
};

}  // namespace host
