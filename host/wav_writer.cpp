// The WAV writer.
#include "host/wav_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/ending_signals.h"

namespace host {

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void FillHeader(uint8_t* h, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);  // channels
  Put32(h + 24, WavWriter::kRateHz);
  Put32(h + 28, WavWriter::kRateHz * 4);
  Put16(h + 32, 4);  // bytes per frame
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes);
}

// The recording that an ending signal finishes: the first one open.
std::atomic<WavWriter*> g_open_wav = nullptr;

}  // namespace

void FixOpenWavHeader() {
  WavWriter* wav = g_open_wav.load();
  if (!wav) return;
  // The signal may have come between a write and its count: the file's own size says what
  // it holds.
  uint64_t bytes = wav->data_bytes_.load();
  struct stat st;
  if (fstat(wav->fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(WavWriter::kHeaderBytes))
    bytes = std::min<uint64_t>((static_cast<uint64_t>(st.st_size) - WavWriter::kHeaderBytes) / 4 * 4,
                               wav->most_data_bytes_);
  wav->WriteHeader(static_cast<uint32_t>(bytes));
}

std::string WavWriter::Open(const std::string& path) {
  Close();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::strerror(errno);
  return Open(file, true);
}

std::string WavWriter::Open(std::FILE* file, bool take_ownership) {
  Close();
  if (!file) return std::strerror(EBADF);
  file_ = file;
  owns_file_ = take_ownership;
  // The frames come in blocks: written as they are, without a copy into a stdio buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  fd_ = fileno(file_);
  data_bytes_ = 0;
  header_bytes_ = 0;
  seekable_ = true;
  full_ = false;
  failure_told_ = false;
  error_.clear();
  uint8_t header[kHeaderBytes];
  FillHeader(header, 0);
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) Fail(errno);
  WavWriter* none = nullptr;
  if (g_open_wav.compare_exchange_strong(none, this)) AddSignalCleanup(FixOpenWavHeader);
  return {};
}

bool WavWriter::WriteHeader(uint32_t data_bytes) {
  if (!seekable_) return true;
  uint8_t h[kHeaderBytes];
  FillHeader(h, data_bytes);
  // In place at the start, whatever the stream's position: pwrite leaves it alone.
  if (pwrite(fd_, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h)) return true;
  // A pipe cannot go back: its reader gets the header as it was first written.
  if (errno == ESPIPE) {
    seekable_ = false;
    return true;
  }
  return false;
}

void WavWriter::Fail(int error) {
  if (error_.empty()) error_ = std::strerror(error ? error : EIO);
}

WavWriter::News WavWriter::FailureNews() {
  if (failure_told_) return News::kNone;
  failure_told_ = true;
  return News::kFailed;
}

WavWriter::News WavWriter::Write(const int16_t* frames, size_t count) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "WAV samples are little-endian");
  if (!file_ || count == 0 || full_) return News::kNone;
  if (!error_.empty()) return FailureNews();
  const uint64_t done = data_bytes_.load();
  uint64_t bytes = uint64_t{count} * 4;
  const bool cut = done + bytes > most_data_bytes_;
  if (cut) bytes = most_data_bytes_ - done;
  const size_t written = bytes ? std::fwrite(frames, 1, static_cast<size_t>(bytes), file_) : 0;
  // Whole frames only: a frame cut in two by a full disk is not counted.
  data_bytes_ = done + written / 4 * 4;
  if (written != bytes) {
    Fail(errno);
    return FailureNews();
  }
  if (data_bytes_ - header_bytes_ >= kHeaderEveryBytes || cut) {
    if (!WriteHeader(static_cast<uint32_t>(data_bytes_.load()))) {
      Fail(errno);
      return FailureNews();
    }
    header_bytes_ = data_bytes_;
  }
  if (!cut) return News::kNone;
  full_ = true;
  return News::kFull;
}

bool WavWriter::Close() {
  if (!file_) return false;
  WavWriter* self = this;
  if (g_open_wav.compare_exchange_strong(self, nullptr)) RemoveSignalCleanup(FixOpenWavHeader);
  if (!WriteHeader(static_cast<uint32_t>(data_bytes_.load()))) Fail(errno);
  if ((owns_file_ ? std::fclose(file_) : std::fflush(file_)) != 0) Fail(errno);
  file_ = nullptr;
  fd_ = -1;
  return error_.empty();
}

}  // namespace host
