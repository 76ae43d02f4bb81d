// A WAV file of 16-bit stereo PCM at 44100 frames a second, written in place as the frames
// come, so that whatever ends the run leaves a file that plays what was recorded: the
// header's sizes are rewritten every two seconds of audio, by the handler of an ending signal
// (see ending_signals.h) and when the file is closed. They count only the bytes written.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavWriter {
 public:
  // The data chunk's size is a 32-bit count with the RIFF header's 36 bytes on top of it.
  static constexpr uint64_t kMostDataBytes = (0xFFFFFFFFull - 36) / 4 * 4;
  static constexpr uint32_t kRateHz = 44100;
  static constexpr size_t kHeaderBytes = 44;
  static constexpr uint64_t kHeaderEveryBytes = 2ull * kRateHz * 4;

  // `most_data_bytes` stands for the format's limit where a test cannot write 4 GiB.
  explicit WavWriter(uint64_t most_data_bytes = kMostDataBytes) : most_data_bytes_(most_data_bytes / 4 * 4) {}
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Returns an empty text on success, else what went wrong.
  std::string Open(const std::string& path);
  // Writes into a stream that the caller opened. Unless `take_ownership`, the caller also
  // closes it (a ReplacingFile's): Close fills in the header and flushes, and leaves the
  // stream open.
  std::string Open(std::FILE* file, bool take_ownership = false);

  // What a Write met for the first time, for the caller to say once: a write failed (then or
  // when the file was opened), or the file holds the most that the format allows.
  enum class News { kNone, kFailed, kFull };
  // Interleaved left, right. After a failed write nothing more is written; once the file is
  // full, the rest is left out.
  News Write(const int16_t* frames, size_t count);
  // Fills in the header's sizes; false when any write failed.
  bool Close();
  bool is_open() const { return file_ != nullptr; }
  uint64_t frames_written() const { return data_bytes_ / 4; }
  // What went wrong with the first failed write, or empty.
  const std::string& error() const { return error_; }

 private:
  friend void FixOpenWavHeader();
  // Only async-signal-safe calls: it also runs in a signal handler.
  bool WriteHeader(uint32_t data_bytes);
  void Fail(int error);
  News FailureNews();

  const uint64_t most_data_bytes_;
  std::FILE* file_ = nullptr;
  bool owns_file_ = true;
  int fd_ = -1;
  std::atomic<uint64_t> data_bytes_ = 0;
  uint64_t header_bytes_ = 0;  // the data size that the header gives
  bool seekable_ = true;
  bool full_ = false;
  bool failure_told_ = false;
  std::string error_;
};

}  // namespace host
