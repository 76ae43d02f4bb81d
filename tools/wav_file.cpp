// WAV output.
#include "tools/wav_file.h"

#include <cstring>

namespace tools {

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBits = 16;

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Builds the 44-byte header. The RIFF size is the data plus the 36 header bytes that follow the
// "RIFF" tag and its own size field.
void MakeHeader(uint8_t (&h)[44], uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, kChannels);
  Put32(h + 24, kRate);
  // Byte rate 44100 * 2 * 16 / 8 = 176400; each frame is 4 bytes.
  Put32(h + 28, kRate * kChannels * kBits / 8);
  Put16(h + 32, kChannels * kBits / 8);
  Put16(h + 34, kBits);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes);
}

}  // namespace

WavFile::~WavFile() {
  if (file_) Close();
}

bool WavFile::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  // The frames come in large blocks: written as they are, without a copy into a buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  uint8_t header[44];
  // The sizes start at zero; Close rewrites the header once the data length is known.
  MakeHeader(header, 0);
  failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
  frames_ = 0;
  return !failed_;
}

void WavFile::Write(const int16_t* interleaved, size_t frames) {
  if (!file_ || frames == 0) return;
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "WAV samples are little-endian");
  // A failed write stays recorded until Close, yet the frames still count toward the header.
  if (std::fwrite(interleaved, sizeof(int16_t) * kChannels, frames, file_) != frames) failed_ = true;
  frames_ += frames;
}

bool WavFile::Close() {
  if (!file_) return false;
  const uint64_t bytes = frames_ * kChannels * kBits / 8;
  uint8_t header[44];
  // The cap keeps 36 + data inside 32 bits.
  MakeHeader(header, bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<uint32_t>(bytes));
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header)
    failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  // Cleared so the destructor does not close the file a second time. A further Close then returns
  // false.
  file_ = nullptr;
  return !failed_;
}

}  // namespace tools
