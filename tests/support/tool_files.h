// Files for the tests of vornelux-tool's render, import-mod and unpack: a scratch folder, a
// small song file, a module built from cells, WAV headers read back.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/song_writer.h"

namespace toolfix {

namespace fs = std::filesystem;

// A folder of its own for one test, removed at its end.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("vx-tools-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A character device node such as /dev/null's (1, 3) or /dev/full's (1, 7) at `path`, so
// that a test can give a device as an output without going near the real one. False where
// nodes cannot be made (without root).
inline bool MakeDeviceNode(const fs::path& path, unsigned major_number, unsigned minor_number) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(major_number, minor_number)) == 0;
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// A song of `patterns` patterns played in order once, each row empty except row 0 of
// pattern 0, which starts note 49 of instrument 1 on channel 0; `extra` is appended to
// that row's entries (more commands). A looped 100-byte sample.
inline std::vector<uint8_t> SmallSong(int patterns = 1, const std::vector<uint8_t>& extra = {}) {
  tools::SongImage image = tools::EmptySongImage();
  for (int n = 0; n < patterns; ++n) {
    std::vector<uint8_t> rows;
    if (n == 0) {
      rows = {0x20, 49, 1};
      rows.insert(rows.end(), extra.begin(), extra.end());
    }
    rows.push_back(0);
    rows.resize(rows.size() + 63, 0);
    image.patterns.push_back(rows);
    image.order.entries[n] = static_cast<uint8_t>(n);
  }
  tools::SongInstrument instrument;
  instrument.present = true;
  instrument.sample.resize(100);
  for (int i = 0; i < 100; ++i) instrument.sample[i] = static_cast<uint8_t>(i < 50 ? 0xC0 : 0x40);
  instrument.record = tools::MakeInstrumentRecord(100, 0, 100, 64, 8363);
  image.instruments.push_back(instrument);
  std::vector<uint8_t> file;
  std::string problem;
  EXPECT_TRUE(tools::WriteSongFile(image, file, problem)) << problem;
  return file;
}

}  // namespace toolfix
