// The WAV writer.
#include "host/wav_writer.h"

#include <cerrno>
#include <cstring>

namespace host {

namespace {

// The data chunk's size is a 32-bit count, with the RIFF header's 36 bytes on top of it.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36 - 3;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::string WavWriter::Open(const std::string& path) {
  Close();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::strerror(errno);
  Open(file);
  owns_file_ = true;
  return {};
}

std::string WavWriter::Open(std::FILE* file) {
  Close();
  if (!file) return std::strerror(EBADF);
  file_ = file;
  owns_file_ = false;
  // The frames come in blocks: written as they are, without a copy into a stdio buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  data_bytes_ = 0;
  failed_ = false;
  WriteHeader(0);
  return {};
}

void WavWriter::WriteHeader(uint32_t data_bytes) {
  uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);  // channels
  Put32(h + 24, kRateHz);
  Put32(h + 28, kRateHz * 4);
  Put16(h + 32, 4);  // bytes per frame
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes);
  if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) failed_ = true;
}

void WavWriter::Write(const int16_t* frames, size_t count) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "WAV samples are little-endian");
  if (!file_ || count == 0) return;
  uint64_t bytes = uint64_t{count} * 4;
  if (data_bytes_ + bytes > kMaxDataBytes) bytes = (kMaxDataBytes - data_bytes_) / 4 * 4;
  if (bytes == 0) return;
  if (std::fwrite(frames, 1, static_cast<size_t>(bytes), file_) != bytes) failed_ = true;
  data_bytes_ += bytes;
}

bool WavWriter::Close() {
  if (!file_) return false;
  if (std::fseek(file_, 0, SEEK_SET) == 0)
    WriteHeader(static_cast<uint32_t>(data_bytes_));
  else
    failed_ = true;
  if ((owns_file_ ? std::fclose(file_) : std::fflush(file_)) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace host
