// pack then unpack: the texts and the pictures come back as they went in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/commands.h"
#include "tools/pack_issue.h"
#include "tools/pack_picture.h"
#include "tools/song_writer.h"

namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first, so a file can be named deep inside a fresh tree; the
// text goes out as raw bytes.
void Put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Reads the file as lines and drops trailing spaces, so unpacked lines, which are padded to the
// screen width, compare equal to plain strings.
std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A picture whose every pixel shows its colour number: stripes of all the allowed colours.
tools::Image Stripes(int height, int colours) {
  // Each pixel is palette[(x / 8 + y / 3) % colours]. For x = 17 and y = 7 that is (2 + 2) %
  // colours = 4. The stripes are therefore 8 pixels wide and step one colour every 3 rows.
  const auto palette = tools::TitlePalette();
  tools::Image image{640, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 640; ++x) image.pixels.push_back(palette[(x / 8 + y / 3) % colours]);
  return image;
}

TEST(PackRoundTrip, UnpackGivesBackTheTextsAndThePictures) {
  // The process id in the folder name keeps runs of this test in separate processes from sharing
  // files.
  const fs::path root = fs::temp_directory_path() / ("vx_pack_roundtrip_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path src = root / "src", issue = root / "issue", out = root / "out";
  Put(src / "articles/1.txt", "# Contents\n\n@links\n");
  // Box-drawing, plus-minus, degree, arrow, pi and approximately signs must all survive pack and
  // unpack. The caret marks the paragraph's drop cap.
  Put(src / "articles/2.txt",
      "# Box \u2554\u2550\u2557 and \u00b1\u00b0\n\n^Tall letters stand two lines high; the text\nruns beside them.\n\n"
      "\u2192 \u03c0 \u2248 3.14\n");
  fs::create_directories(src / "art");
  tools::WritePng((src / "art/title.png").string(), Stripes(249, 8));
  tools::WritePng((src / "art/logo.png").string(), Stripes(96, 16));
  tools::SongImage song = tools::NewSong("round trip");
  song.order.entries[0] = 0;
  song.patterns.push_back(std::vector<uint8_t>(65, 0));
  const auto bytes = tools::SongFileBytes(song);
  Put(src / "songs/song1.vxs", std::string(bytes.begin(), bytes.end()));
  Put(src / "songs/song2.vxs", std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(tools::PackIssue(src.string(), issue.string()), 2);

  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  // Unpack's standard output is captured only to keep it off the test log. Standard error is kept
  // so a failure can show it.
  const int code = tools::RunUnpack({issue.string(), out.string()});
  ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(code, 0) << err;

  const std::vector<std::string> contents = Lines(out / "articles/01.txt");
  ASSERT_GE(contents.size(), 4u);
  EXPECT_NE(contents[3].find("Box \u2554\u2550\u2557 and \u00b1\u00b0"), std::string::npos) << contents[3];
  const std::vector<std::string> article = Lines(out / "articles/02.txt");
  // Seven lines: heading, rule, blank, the two drop-cap lines, a blank, and the arrow line.
  ASSERT_EQ(article.size(), 7u);
  EXPECT_NE(article[0].find("Box \u2554\u2550\u2557 and \u00b1\u00b0"), std::string::npos);
  // The drop cap comes back as its capital in the upper line.
  EXPECT_EQ(article[3], " T all letters stand two lines high; the");
  EXPECT_EQ(article[4], "   text runs beside them.");
  EXPECT_EQ(article[6], " \u2192 \u03c0 \u2248 3.14");

  // The pixels must match exactly, so neither the 8-colour title nor the 16-colour logo loses a
  // colour through pack and unpack.
  EXPECT_EQ(tools::ReadPng((out / "title.png").string()).pixels, Stripes(249, 8).pixels);
  EXPECT_EQ(tools::ReadPng((out / "logo.png").string()).pixels, Stripes(96, 16).pixels);
  fs::remove_all(root);
}

}  // namespace
