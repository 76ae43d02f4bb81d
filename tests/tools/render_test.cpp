// render: song files built here, played into WAV files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../support/tool_files.h"
#include "pc/time.h"
#include "tools/commands.h"

namespace {

using toolfix::Le16;
using toolfix::Le32;

// The audio frame at which timer tick k (the first is 1) of tempo 125 runs: the card's
// output up to that frame has been rendered before it.
uint64_t FrameOfTick(uint64_t k) {
  const uint64_t units = k * 23864 * static_cast<uint64_t>(pc::kPitClockUnits);
  return (units + pc::kAudioFrameUnits - 1) / pc::kAudioFrameUnits;
}

class RenderCommand : public ::testing::Test {
 protected:
  int Render(const std::vector<uint8_t>& song, std::vector<std::string> options = {}) {
    toolfix::WriteBytes(dir_ / "song.vxs", song);
    std::vector<std::string> args = {(dir_ / "song.vxs").string(), wav().string()};
    args.insert(args.end(), options.begin(), options.end());
    testing::internal::CaptureStderr();
    const int code = tools::RunRender(args);
    stderr_ = testing::internal::GetCapturedStderr();
    return code;
  }
  std::filesystem::path wav() const { return dir_ / "out.wav"; }
  // Frames in the WAV file, after checking its header.
  uint64_t WavFrames() {
    const std::vector<uint8_t> w = toolfix::ReadBytes(wav());
    EXPECT_GE(w.size(), 44u);
    if (w.size() < 44) return 0;
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(w, 4), w.size() - 8);
    EXPECT_EQ(Le16(w, 20), 1);  // PCM
    EXPECT_EQ(Le16(w, 22), 2);  // stereo
    EXPECT_EQ(Le32(w, 24), 44100u);
    EXPECT_EQ(Le32(w, 28), 44100u * 4);
    EXPECT_EQ(Le16(w, 32), 4);
    EXPECT_EQ(Le16(w, 34), 16);
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    EXPECT_EQ(Le32(w, 40), w.size() - 44);
    return (w.size() - 44) / 4;
  }
  toolfix::ScratchDir dir_;
  std::string stderr_;
};

TEST_F(RenderCommand, WritesTheRequestedSeconds) {
  const std::pair<const char*, uint64_t> cases[] = {{"0.5", 22050}, {"2", 88200}, {"0.0001", 4}, {"0.0000114", 1}};
  for (const auto& [seconds, frames] : cases) {
    ASSERT_EQ(Render(toolfix::SmallSong(), {"--seconds", seconds}), 0) << stderr_;
    EXPECT_EQ(WavFrames(), frames) << seconds;
  }
}

TEST_F(RenderCommand, StopsWhereTheSongComesBackToAPlayedPosition) {
  // Two patterns of 64 rows at speed 6: the 129th row tick, the 774th tick, plays position 0
  // again; the song's last row sounds for its whole length.
  ASSERT_EQ(Render(toolfix::SmallSong(2)), 0) << stderr_;
  EXPECT_EQ(WavFrames(), FrameOfTick(774));
  // A jump in row 0 back to position 0 plays it again on the second row tick.
  ASSERT_EQ(Render(toolfix::SmallSong(1, {0x81, 11, 0})), 0) << stderr_;
  EXPECT_EQ(WavFrames(), FrameOfTick(12));
  // A break in row 0 of pattern 0 goes on with pattern 1, whose end leads back to position 0:
  // row tick 66.
  ASSERT_EQ(Render(toolfix::SmallSong(2, {0x81, 13, 0})), 0) << stderr_;
  EXPECT_EQ(WavFrames(), FrameOfTick(6 * 66));
  // A pattern delay of two rows after row 0: the 64 rows take 66 row ticks, two of which
  // read no row; the 67th plays position 0 again.
  ASSERT_EQ(Render(toolfix::SmallSong(1, {0x81, 14, 0xE2})), 0) << stderr_;
  EXPECT_EQ(WavFrames(), FrameOfTick(6 * 67));
}

TEST_F(RenderCommand, TheNoteSounds) {
  ASSERT_EQ(Render(toolfix::SmallSong(), {"--seconds", "0.5"}), 0) << stderr_;
  const std::vector<uint8_t> w = toolfix::ReadBytes(wav());
  ASSERT_EQ(w.size(), 44u + 22050 * 4);
  // Silent until the first row tick (the 6th tick), then the square wave of the sample.
  int16_t peak_before = 0, peak_after = 0;
  for (size_t frame = 0; frame < 22050; ++frame) {
    const auto left = static_cast<int16_t>(toolfix::Le16(w, 44 + 4 * frame));
    int16_t& peak = frame < FrameOfTick(6) ? peak_before : peak_after;
    peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(left)));
  }
  EXPECT_EQ(peak_before, 0);
  EXPECT_GT(peak_after, 1000);
}

TEST_F(RenderCommand, RefusedSongEndsWithItsLineAndLeavesTheTargetAlone) {
  std::vector<uint8_t> cut = toolfix::SmallSong();
  cut.resize(cut.size() - 10);
  ASSERT_EQ(Render(cut), 1);
  EXPECT_NE(stderr_.find("song.vxs: not a song file that the player loads: "), std::string::npos) << stderr_;
  EXPECT_EQ(stderr_.find("DATA.005"), std::string::npos) << "the machine's file name: " << stderr_;
  EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
  EXPECT_FALSE(std::filesystem::exists(wav()));
  // A file that was there stays as it was.
  toolfix::WriteBytes(wav(), {'k', 'e', 'e', 'p'});
  ASSERT_EQ(Render(cut), 1);
  EXPECT_EQ(toolfix::ReadBytes(wav()), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2) << "song.vxs and out.wav only";
  // The song is checked before the output is opened: with both at fault, the song is named.
  testing::internal::CaptureStderr();
  EXPECT_EQ(tools::RunRender({(dir_ / "song.vxs").string(), (dir_ / "no/out.wav").string()}), 1);
  stderr_ = testing::internal::GetCapturedStderr();
  EXPECT_EQ(stderr_.rfind("vornelux-tool: " + (dir_ / "song.vxs").string() + ": not a song file", 0), 0u) << stderr_;
}

// A device given as OUT is neither replaced nor removed: a copy of /dev/null's node in the
// scratch folder stands in for the real one.
TEST_F(RenderCommand, ADeviceTargetIsNeverRemoved) {
  const std::filesystem::path node = dir_ / "null";
  if (!toolfix::MakeDeviceNode(node, 1, 3)) GTEST_SKIP() << "device nodes cannot be made here";
  std::vector<uint8_t> cut = toolfix::SmallSong();
  cut.resize(cut.size() - 10);
  for (const auto& song : {cut, toolfix::SmallSong()}) {
    toolfix::WriteBytes(dir_ / "song.vxs", song);
    testing::internal::CaptureStderr();
    tools::RunRender({(dir_ / "song.vxs").string(), node.string(), "--seconds", "0.1"});
    stderr_ = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::is_character_file(node)) << stderr_;
  }
}

TEST_F(RenderCommand, UnreadableInputsAndUnwritableOutputsEndWithOneLine) {
  std::filesystem::create_directories(dir_ / "folder");
  toolfix::WriteBytes(dir_ / "song.vxs", toolfix::SmallSong());
  const std::string song = (dir_ / "song.vxs").string(), out = wav().string();
  struct Case {
    std::vector<std::string> args;
    std::string line;  // the start of the one line after "vornelux-tool: "
  };
  const Case cases[] = {
      {{(dir_ / "folder").string(), out}, (dir_ / "folder").string() + ": is a folder, not a song file or module"},
      {{(dir_ / "missing.vxs").string(), out}, (dir_ / "missing.vxs").string() + ": cannot be opened: "},
      {{"/proc/self/mem", out}, "/proc/self/mem: cannot be read: "},  // every read fails there
      {{song, (dir_ / "folder").string()}, (dir_ / "folder").string() + ": cannot be written: "},
      {{song, (dir_ / "no/out.wav").string()}, (dir_ / "no/out.wav").string() + ": cannot be written: "},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(tools::RunRender(c.args), 1) << c.line;
    stderr_ = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderr_.rfind("vornelux-tool: " + c.line, 0), 0u) << stderr_;
    EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
    EXPECT_FALSE(std::filesystem::exists(wav()));
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
}

// The last line on standard error: seconds, frames, peak, and why the render stopped.
TEST_F(RenderCommand, EndsWithASummary) {
  // Speed 31 at the slowest tempo: six patterns play for longer than the 10-minute limit.
  const std::vector<uint8_t> slow = toolfix::SmallSong(6, {0x80, 15, 31, 0x80, 15, 46});
  struct Case {
    std::vector<uint8_t> song;
    std::vector<std::string> options;
    const char* stop;
  };
  const Case cases[] = {
      {toolfix::SmallSong(2), {}, "; stopped where the song came back to a position it had played\n"},
      {toolfix::SmallSong(), {"--seconds", "0.5"}, "; stopped after --seconds\n"},
      {slow, {}, "; stopped at the limit of 10 minutes (the song had not come back to a position it had played)\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Render(c.song, c.options), 0) << stderr_;
    const uint64_t frames = WavFrames();
    int peak = 0;
    const std::vector<uint8_t> w = toolfix::ReadBytes(wav());
    for (size_t at = 44; at + 1 < w.size(); at += 2)
      peak = std::max(peak, std::abs(int{static_cast<int16_t>(toolfix::Le16(w, at))}));
    ASSERT_GT(peak, 0);
    char expected[160];
    std::snprintf(expected, sizeof expected, "vornelux-tool: %s: %.2f s rendered (%llu frames), peak %.1f dBFS",
                  wav().c_str(), frames / 44100.0, static_cast<unsigned long long>(frames),
                  20 * std::log10(peak / 32768.0));
    EXPECT_EQ(stderr_, expected + std::string(c.stop));
  }
  EXPECT_EQ(WavFrames(), 600u * 44100);
  // Nothing sounds before the first row tick.
  ASSERT_EQ(Render(toolfix::SmallSong(), {"--seconds", "0.0001"}), 0) << stderr_;
  EXPECT_NE(stderr_.find(" (4 frames), silent; "), std::string::npos) << stderr_;
}

TEST_F(RenderCommand, BadCommandLines) {
  const std::vector<std::string> cases[] = {
      {"--seconds"},
      {"--seconds", "x"},
      {"--seconds", "-1"},
      {"--seconds", "0"},
      {"--seconds", "0.0000113"},  // rounds to no frame; 0 frames would mean the whole song
      {"--seconds", "1e-300"},
      {"--seconds", "nan"},
      {"--seconds", "inf"},
      {"--seconds", "86401"},
      {"--loud"},
  };
  for (const auto& options : cases) {
    EXPECT_EQ(Render(toolfix::SmallSong(), options), 64) << options.back();
    EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
    EXPECT_FALSE(std::filesystem::exists(wav()));
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(tools::RunRender({"only-one"}), 64);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

}  // namespace
