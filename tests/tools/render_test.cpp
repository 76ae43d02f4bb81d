// render: song files built here, played into WAV files.
#include <gtest/gtest.h>

#include <algorithm>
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
  const std::pair<const char*, uint64_t> cases[] = {{"0.5", 22050}, {"2", 88200}, {"0.0001", 4}};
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

TEST_F(RenderCommand, RefusedSongEndsWithItsLine) {
  std::vector<uint8_t> cut = toolfix::SmallSong();
  cut.resize(cut.size() - 10);
  ASSERT_EQ(Render(cut), 1);
  EXPECT_NE(stderr_.find("song.vxs: "), std::string::npos) << stderr_;
  EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
  EXPECT_FALSE(std::filesystem::exists(wav()));
}

TEST_F(RenderCommand, BadCommandLines) {
  const std::vector<std::string> cases[] = {
      {"--seconds"}, {"--seconds", "x"}, {"--seconds", "-1"}, {"--seconds", "0"}, {"--loud"},
  };
  for (const auto& options : cases) {
    EXPECT_EQ(Render(toolfix::SmallSong(), options), 64) << options[0];
    EXPECT_FALSE(stderr_.empty());
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(tools::RunRender({"only-one"}), 64);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

}  // namespace
