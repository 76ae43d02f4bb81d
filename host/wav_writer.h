// A WAV file of 16-bit stereo PCM at 44100 frames a second, written as the frames come. The
// header's sizes are filled in when the file is closed, so any run that ends leaves it valid.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Returns an empty text on success, else what went wrong.
  std::string Open(const std::string& path);
  // Writes into a stream that the caller opened and closes (a ReplacingFile's): Close fills
  // in the header and flushes, and leaves the stream open.
  std::string Open(std::FILE* file);
  // Interleaved left, right.
  void Write(const int16_t* frames, size_t count);
  // Fills in the header's sizes; false when any write failed.
  bool Close();
  bool is_open() const { return file_ != nullptr; }
  uint64_t frames_written() const { return data_bytes_ / 4; }

  static constexpr uint32_t kRateHz = 44100;
  static constexpr size_t kHeaderBytes = 44;

 private:
  void WriteHeader(uint32_t data_bytes);

  std::FILE* file_ = nullptr;
  bool owns_file_ = true;
  uint64_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace host
