// WAV files of 16-bit stereo PCM at 44100 frames a second, written as the frames arrive.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace tools {

class WavFile {
 public:
  WavFile() = default;
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  bool Open(const std::string& path);
  void Write(const int16_t* interleaved, size_t frames);
  // Fills in the sizes of the header; false when any write failed.
  bool Close();
  uint64_t frames() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace tools
