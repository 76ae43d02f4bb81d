// The WAV file: a valid header after a normal end, an error stop and --max-frames.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "host/wav_writer.h"
#include "host_test_support.h"
#include "pc/time.h"
#include "platform/dos.h"
#include "viewer/display.h"

namespace {

using host_test::Le16;
using host_test::Le32;

// Checks the header against the file's own size and returns the number of frames it holds.
uint32_t CheckWav(const std::vector<uint8_t>& b) {
  // The canonical header is 44 bytes; a shorter file fails the check and counts as zero frames.
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return 0;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size covers everything after the tag and the size field, which is the file size minus
  // 8.
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(Le16(b, 20), 1);  // PCM
  // Stereo 16-bit at 44100 Hz: 2 channels times 2 bytes gives 4 bytes a frame (the block align)
  // and a byte rate of 44100 * 4.
  EXPECT_EQ(Le16(b, 22), 2);
  EXPECT_EQ(Le32(b, 24), 44100u);
  EXPECT_EQ(Le32(b, 28), 44100u * 4);
  EXPECT_EQ(Le16(b, 32), 4);
  EXPECT_EQ(Le16(b, 34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(Le32(b, 40), b.size() - 44);
  // The data size divided by 4 bytes a frame gives the frame count.
  return Le32(b, 40) / 4;
}

TEST(WavWriter, FramesAreStoredLittleEndianAfterTheHeader) {
  host_test::ScratchFolder folder;
  const std::string file = folder / "a.wav";
  {
    host::WavWriter wav;
    ASSERT_EQ(wav.Open(file), "");
    // A frame is two samples, so Write(frames, 3) takes six values and Write(frames, 1) takes the
    // first two again: 4 frames in 16 bytes. Each value is stored little-endian, so 0x1234 becomes
    // 34 12 and -32768 becomes 00 80.
    const int16_t frames[] = {1, -1, 0x1234, -32768, 32767, 0};
    wav.Write(frames, 3);
    wav.Write(frames, 1);
  }
  const auto b = host_test::ReadBytes(file);
  EXPECT_EQ(CheckWav(b), 4u);
  ASSERT_EQ(b.size(), 44u + 16);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.begin() + 56),
            (std::vector<uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00}));
}

// count stereo frames, with samples numbered 0, 1, 2 and so on.
std::vector<int16_t> Frames(size_t count) {
  std::vector<int16_t> samples(count * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i);
  return samples;
}

// A writer and its file in a scratch folder.
class WavFile : public testing::Test {
 protected:
  host_test::ScratchFolder folder;
  const std::string file = folder / "a.wav";
};

TEST_F(WavFile, TheHeaderFollowsTheRecordingEveryTwoSecondsOfSound) {
  host::WavWriter wav;
  ASSERT_EQ(wav.Open(file), "");
  const auto second = Frames(44100);
  // The header is only brought up to date every two seconds of sound. After three one-second
  // writes it counts 2 * 44100 * 4 = 352800 data bytes and a RIFF size of 36 more, while the file
  // already holds all three seconds.
  for (int s = 1; s <= 3; ++s) wav.Write(second.data(), 44100);
  // Not closed: what a killed run leaves. Two seconds are counted, the third is not yet.
  const auto b = host_test::ReadBytes(file);
  ASSERT_EQ(b.size(), 44u + 3 * 44100 * 4);
  EXPECT_EQ(Le32(b, 40), 2u * 44100 * 4);
  EXPECT_EQ(Le32(b, 4), 36u + 2 * 44100 * 4);
  EXPECT_TRUE(wav.Close());
  EXPECT_EQ(CheckWav(host_test::ReadBytes(file)), 3u * 44100);
}

TEST_F(WavFile, AFullDiskIsReportedOnceAndOnlyTheFramesWrittenAreCounted) {
  host::WavWriter wav;
  ASSERT_EQ(wav.Open(file), "");
  const auto frames = Frames(100);
  {
    // The cap is 86 bytes: 44 for the header, 40 for ten frames and 2 for half of an eleventh
    // frame. The failure is reported once as kFailed, later writes return kNone, and the header
    // counts only the 40 bytes of whole frames.
    host_test::FileSizeLimit disk(44 + 4 * 10 + 2);  // room for ten frames and half of one more
    EXPECT_EQ(wav.Write(frames.data(), 100), host::WavWriter::News::kFailed);
    EXPECT_EQ(wav.Write(frames.data(), 100), host::WavWriter::News::kNone);
    EXPECT_FALSE(wav.Close());
  }
  EXPECT_EQ(wav.error(), std::strerror(EFBIG));
  const auto b = host_test::ReadBytes(file);
  EXPECT_EQ(Le32(b, 40), 40u);
  EXPECT_EQ(Le32(b, 4), 36u + 40);
}

TEST(WavWriter, ADeviceThatTakesNothingFailsTheRecording) {
  host::WavWriter wav;
  // The device opens, but it takes no bytes, so the first Write fails with ENOSPC.
  ASSERT_EQ(wav.Open("/dev/full"), "");
  const auto frames = Frames(10);
  EXPECT_EQ(wav.Write(frames.data(), 10), host::WavWriter::News::kFailed);
  EXPECT_FALSE(wav.Close());
  EXPECT_EQ(wav.error(), std::strerror(ENOSPC));
}

TEST_F(WavFile, AFullFileSaysSoOnceAndKeepsWhatFits) {
  // The cap of 20 bytes holds five frames. The first three frames fit, and the next write keeps
  // two frames and reports kFull once. After that writes add nothing and return kNone. Reaching
  // the cap is not an error, so Close succeeds.
  host::WavWriter wav(4 * 5);  // five frames stand for the 4 GiB of the format
  ASSERT_EQ(wav.Open(file), "");
  const auto frames = Frames(3);
  EXPECT_EQ(wav.Write(frames.data(), 3), host::WavWriter::News::kNone);
  EXPECT_EQ(wav.Write(frames.data(), 3), host::WavWriter::News::kFull);
  EXPECT_EQ(wav.Write(frames.data(), 3), host::WavWriter::News::kNone);
  EXPECT_TRUE(wav.Close());
  EXPECT_EQ(CheckWav(host_test::ReadBytes(file)), 5u);
}

TEST(WavWriter, AnUnwritablePathIsReported) {
  host::WavWriter wav;
  // An open failure is returned as a message, and the writer then reports that it is not open.
  EXPECT_NE(wav.Open("/nonexistent-folder/x/a.wav"), "");
  EXPECT_FALSE(wav.is_open());
}

// Frames that the card has put out by the start of frame n.
uint32_t AudioFramesBefore(uint64_t frame) {
  const pc::Time t = static_cast<pc::Time>(frame) * pc::kRetraceUnits;
  // Rounds up, so an audio frame that starts before t counts. With t = 10 units and audio frames
  // of 4 units, the frames at 0, 4 and 8 give 3.
  return static_cast<uint32_t>((t + pc::kAudioFrameUnits - 1) / pc::kAudioFrameUnits);
}

struct RunEnd {
  const char* name;
  std::vector<std::string> extra_args;
  std::function<void()> entry;
  int exit_code;
  uint32_t frames;
};

class WavAfterRun : public testing::TestWithParam<RunEnd> {};

TEST_P(WavAfterRun, HoldsEverythingTheCardPutOut) {
  host_test::ScratchFolder folder;
  const std::string file = folder / "run.wav";
  std::vector<std::string> args = {"--headless", "--data", folder.path().string(), "--wav", file};
  // Every run is headless with a WAV file, and each case adds its own frame limit.
  args.insert(args.end(), GetParam().extra_args.begin(), GetParam().extra_args.end());
  const auto run = host_test::RunReaderCaptured(args, GetParam().entry);
  EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.err;
  // However the run ended, the header must match the file and count every frame the card put out.
  EXPECT_EQ(CheckWav(host_test::ReadBytes(file)), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Ends, WavAfterRun,
                         testing::Values(RunEnd{"NormalEnd",
                                                {"--max-frames", "1000"},
                                                [] {
                                                  // Ten retrace waits, then a normal exit with code 0.
                                                  for (int i = 0; i < 10; ++i) vx::WaitVerticalRetrace();
                                                  platform::Exit(0);
                                                },
                                                0,
                                                AudioFramesBefore(10)},
                                         RunEnd{"ErrorStop",
                                                {"--max-frames", "1000"},
                                                [] {
                                                  for (int i = 0; i < 20; ++i) vx::WaitVerticalRetrace();
                                                  // Ends through the run-time error path, which must
                                                  // give exit code 100 and still leave a complete WAV
                                                  // file.
                                                  platform::RunTimeError(100);
                                                },
                                                100,
                                                AudioFramesBefore(20)},
                                         RunEnd{"MaxFrames",
                                                {"--max-frames", "35"},
                                                [] {
                                                  // Never ends by itself. --max-frames 35 stops the
                                                  // run with exit code 124, and the file holds the
                                                  // frames before frame 36.
                                                  for (;;) vx::WaitVerticalRetrace();
                                                },
                                                124,
                                                AudioFramesBefore(36)}),
                         [](const testing::TestParamInfo<RunEnd>& info) { return std::string(info.param.name); });

}  // namespace
