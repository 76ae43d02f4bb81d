// How a GF1 voice moves through its sample: loops that last exactly their length, play-once
// voices that stop at their end, and back-and-forth loops.
#include <gtest/gtest.h>

#include <vector>

#include "pc/gf1.h"
#include "pc/gf1_card.h"

namespace {

using gf1_test::Gf1Card;

// The volume register value used for full gain; its low four bits are zero.
constexpr uint16_t kFullVolume = 0xFFF0;

// Bytes first, first + step, first + 2·step and so on, each cast to int8_t; Ramp(160, -80, 1)
// gives -80 to 79, every byte different.
std::vector<int8_t> Ramp(int length, int first, int step) {
  std::vector<int8_t> bytes(length);
  for (int i = 0; i < length; ++i) bytes[i] = static_cast<int8_t>(first + i * step);
  return bytes;
}

class Gf1Loop : public testing::Test {
 protected:
  // Each test gets a fresh card running with the default 14 voices.
  void SetUp() override { card_.Start(); }
  pc::Gf1 gf1_;
  Gf1Card card_{gf1_};
};

TEST_F(Gf1Loop, PositionCarriesTheOvershootIntoTheLoop) {
  struct Case {
    uint32_t loop_start, end;
    uint16_t f;  // 1/512 bytes a frame
    uint32_t frames;
  } cases[] = {{100, 137, 1001, 777}, {0, 50, 768, 1001}, {4096, 4098, 97, 5000}, {200, 203, 1522, 333}};
  for (const Case& c : cases) {
    // The frequency register holds F shifted up one bit, hence 2·f; control 0x08 loops the voice.
    card_.Play(0, c.loop_start, c.loop_start, c.end, static_cast<uint16_t>(2 * c.f), kFullVolume, 0x08);
    Gf1Card::Render(gf1_, c.frames);
    const uint32_t length = (c.end - c.loop_start) << 9;
    // For {100, 137, 1001, 777}: length = 37·512 = 18944, 777·1001 = 777777, 777777 mod 18944 =
    // 1073, so the expected position is 51200 + 1073 = 52273.
    const uint32_t expected = (c.loop_start << 9) + (c.frames * c.f) % length;
    EXPECT_EQ(gf1_.voice(0).current, expected) << "loop " << c.loop_start << ".." << c.end;
  }
}

TEST_F(Gf1Loop, ALoopLastsExactlyEndMinusLoopStart) {
  card_.Poke(0, Ramp(160, -80, 1));
  // 50 bytes at 1.5 bytes a frame: the output repeats every 100 frames, only if no
  // overshoot is lost at the loop end.
  card_.Play(0, 100, 100, 150, 2 * 768, kFullVolume, 0x08);
  const auto out = Gf1Card::Render(gf1_, 500);
  // 100 frames at 768/512 bytes each is 76800 = 3·25600, exactly three passes of the loop, so
  // frame i must equal frame i + 100 (200 interleaved samples on).
  for (size_t i = 0; i < 2 * 400; ++i) ASSERT_EQ(out[i], out[i + 200]) << "frame " << i / 2;
  // The ramp makes the output change from frame to frame, so the repeat check cannot pass on a
  // constant.
  EXPECT_NE(out[0], out[2]);
}

TEST_F(Gf1Loop, APlayOnceVoiceStopsAtItsEnd) {
  card_.Poke(0, std::vector<int8_t>(300, 90));
  // Control 0x00 plays once; 1024 is one byte a frame, so frames 0 to 99 read the bytes of 90 and
  // every later frame is 0.
  card_.Play(0, 0, 0, 100, 1024, kFullVolume, 0x00);
  const auto out = Gf1Card::Render(gf1_, 300);
  for (size_t frame = 0; frame < 100; ++frame) ASSERT_NE(out[2 * frame], 0) << "frame " << frame;
  for (size_t frame = 100; frame < 300; ++frame) ASSERT_EQ(out[2 * frame], 0) << "frame " << frame;
  card_.Select(0);
  // Bit 0 of the read-back control register shows the voice has stopped.
  EXPECT_EQ(card_.Read8(0x80) & 0x01, 0x01);
}

TEST_F(Gf1Loop, AVoiceStartedPastItsEndEntersTheLoop) {
  card_.Poke(0, std::vector<int8_t>(64, 50));
  card_.Play(0, 1000, 10, 20, 1024, kFullVolume, 0x08);  // 980 bytes past: 0 into the loop
  const auto out = Gf1Card::Render(gf1_, 3);
  EXPECT_NE(out[0], 0);
  // 980 is a whole number of 10-byte loops, so the voice enters at 10; three frames at one byte a
  // frame leave it at 13.
  EXPECT_EQ(gf1_.voice(0).current, 13u << 9);
}

TEST_F(Gf1Loop, AnEmptyLoopHoldsOnItsStart) {
  card_.Poke(0, std::vector<int8_t>(16, 40));
  // Loop start and end are both 8: the voice reaches 8 and stays there, still reading the bytes of
  // 40.
  card_.Play(0, 0, 8, 8, 1024, kFullVolume, 0x08);
  const auto out = Gf1Card::Render(gf1_, 64);
  EXPECT_EQ(gf1_.voice(0).current, 8u << 9);
  EXPECT_NE(out[2 * 63], 0);
}

TEST_F(Gf1Loop, BidirectionalLoopTurnsAtBothEnds) {
  card_.Poke(0, Ramp(12, 0, 10));
  // Control 0x18 bounces: over bytes 0, 10, …, 110 at one byte a frame the position runs up to 10,
  // down to 0 and up again, and each frame is byte · 256 · the centre pan gain.
  card_.Play(0, 0, 0, 10, 1024, kFullVolume, 0x18);
  const auto out = Gf1Card::Render(gf1_, 25);
  const int positions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4};
  for (int i = 0; i < 25; ++i) EXPECT_NEAR(out[2 * i], positions[i] * 10 * 256 * 0.70710678, 2.0) << "frame " << i;
}

TEST_F(Gf1Loop, ADecreasingVoicePlaysBackwardsAndLoopsFromItsEnd) {
  card_.Poke(0, Ramp(12, 0, 10));
  // Control 0x48 plays downwards from 5; reaching the loop start 2 with no overshoot jumps to the
  // end 10, giving 5, 4, 3, 10, 9, 8.
  card_.Play(0, 5, 2, 10, 1024, kFullVolume, 0x48);
  const auto out = Gf1Card::Render(gf1_, 6);
  const int positions[] = {5, 4, 3, 10, 9, 8};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[2 * i], positions[i] * 10 * 256 * 0.70710678, 2.0) << "frame " << i;
}

}  // namespace
