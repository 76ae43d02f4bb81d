// pack with a tracker module in place of a song file: converted, checked and packed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/pack_fault.h"
#include "tools/pack_issue.h"
#include "tools/pack_picture.h"
#include "tools/song_check.h"

namespace {

namespace fs = std::filesystem;

void Put(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A four-channel module: one pattern whose first row plays sample 1 at period 428 on channel 0.
std::vector<uint8_t> SmallModule() {
  std::vector<uint8_t> m(1084 + 1024, 0);
  const int sample = 20;                    // the first sample's record
  m[sample + 22] = 0, m[sample + 23] = 50;  // 100 bytes, in words, big-endian
  m[sample + 25] = 64;                      // volume
  m[sample + 29] = 1;                       // loop length 1 word: no loop
  m[950] = 1;                               // song length
  m[951] = 127;
  std::memcpy(&m[1080], "M.K.", 4);
  const uint16_t period = 428;
  m[1084] = static_cast<uint8_t>(period >> 8);
  m[1085] = static_cast<uint8_t>(period & 0xFF);
  m[1086] = 0x10;  // sample 1, no effect
  for (int i = 0; i < 100; ++i) m.push_back(static_cast<uint8_t>(i % 2 ? 40 : -40));
  return m;
}

TEST(PackModule, ConvertsAModuleInPlaceOfASongFile) {
  const fs::path root = fs::temp_directory_path() / ("vx_pack_module_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path src = root / "src", issue = root / "issue";
  Put(src / "articles/1.txt", {'#', ' ', 'C', '\n'});
  fs::create_directories(src / "art");
  const auto palette = tools::TitlePalette();
  tools::WritePng((src / "art/title.png").string(), {640, 249, std::vector<tools::Rgb>(640 * 249, palette[0])});
  tools::WritePng((src / "art/logo.png").string(), {640, 96, std::vector<tools::Rgb>(640 * 96, palette[0])});
  Put(src / "songs/song1.mod", SmallModule());
  Put(src / "songs/song2.mod", SmallModule());
  ::testing::internal::CaptureStderr();
  tools::PackIssue(src.string(), issue.string());
  ::testing::internal::GetCapturedStderr();

  std::ifstream in(issue / "DATA.005", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string song = s.str();
  EXPECT_NO_THROW(tools::CheckSongFile("DATA.005", std::vector<uint8_t>(song.begin(), song.end())));
  // Pattern 0's first entries: speed 6 and tempo 125, then channel 0, note 49 (period 428),
  // instrument 1.
  const auto u = [&](size_t i) { return static_cast<uint8_t>(song[i]); };
  const size_t instruments = u(52) | u(53) << 8;
  const size_t table = 340 + 2 * instruments;
  const size_t rows = 16u * (u(table) | u(table + 1) << 8) + 10 + 6;
  EXPECT_EQ(u(rows) & 0x3F, 0x20);
  EXPECT_EQ(u(rows + 1), 49);
  EXPECT_EQ(u(rows + 2), 1);

  // A module cut short is refused with its file's name.
  auto cut = SmallModule();
  cut.resize(900);
  Put(src / "songs/song2.mod", cut);
  try {
    tools::PackIssue(src.string(), (root / "again").string());
    ADD_FAILURE() << "a cut module was packed";
  } catch (const tools::PackFault& fault) {
    EXPECT_NE(fault.Describe().find("song2.mod"), std::string::npos) << fault.Describe();
  }
  fs::remove_all(root);
}

}  // namespace
