// What the GF1 outputs: pitch, loudness, interpolation, clipping, and when it stays silent.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pc/gf1.h"
#include "pc/gf1_card.h"

namespace {

using gf1_test::Gf1Card;

constexpr uint16_t kFullVolume = 0xFFF0;
constexpr double kCentre = 0.70710678;  // the pan gain at the reset pan position

// Half a period at `level`, then half at `-level`, so a looped copy gives one rising zero crossing
// per period.
std::vector<int8_t> Square(int period, int8_t level) {
  std::vector<int8_t> wave(period);
  for (int i = 0; i < period; ++i) wave[i] = i < period / 2 ? level : static_cast<int8_t>(-level);
  return wave;
}

// Starting at 2 + channel compares each frame of one channel of the interleaved stereo with the
// frame before it.
int RisingZeroCrossings(const std::vector<int16_t>& stereo, int channel) {
  int count = 0;
  for (size_t i = 2 + channel; i < stereo.size(); i += 2)
    if (stereo[i - 2] < 0 && stereo[i] >= 0) ++count;
  return count;
}

bool AllZero(const std::vector<int16_t>& stereo) {
  for (int16_t s : stereo)
    if (s != 0) return false;
  return true;
}

struct PitchCase {
  uint16_t frequency_register;
  int active_voices;
  double expected_hz;  // F / 512 bytes a card frame at the card's rate, over a 32-byte period
};

class Gf1Pitch : public testing::TestWithParam<PitchCase> {};

TEST_P(Gf1Pitch, LoopedSquareSoundsAtTheProgrammedFrequency) {
  const PitchCase& c = GetParam();
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  // The active voice count sets the card rate: 28 voices give 22050 Hz and 32 give 19293 Hz.
  card.Start(c.active_voices);
  card.Poke(0, Square(32, 100));
  card.Play(0, 0, 0, 32, c.frequency_register, kFullVolume, 0x08);
  // 44100 rendered frames count as one second; the expected counts for 28 and 32 voices use the
  // slower card rates, so the voices step at the card's rate, not once per rendered frame.
  const auto out = Gf1Card::Render(gf1, 44100);
  EXPECT_NEAR(RisingZeroCrossings(out, 0), c.expected_hz, 1.0);
  EXPECT_NEAR(RisingZeroCrossings(out, 1), c.expected_hz, 1.0);
}

// Register 194 means F = 97: 97/512 bytes a frame × 44100 frames ÷ 32 bytes a period =
// 97·44100/16384 ≈ 261 Hz.
INSTANTIATE_TEST_SUITE_P(Rates, Gf1Pitch,
                         testing::Values(PitchCase{194, 14, 97 * 44100 / 16384.0},     // 8363 Hz sample rate
                                         PitchCase{1024, 14, 512 * 44100 / 16384.0},   // one byte a frame
                                         PitchCase{1522, 14, 761 * 44100 / 16384.0},   // the highest the driver sets
                                         PitchCase{2000, 28, 1000 * 22050 / 16384.0},  // slower card rates
                                         PitchCase{1024, 32, 512 * 19293 / 16384.0}));

// A constant full-scale byte at a given volume register value.
int16_t SteadyLevel(uint16_t volume, int8_t byte = 127) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Start();
  card.Poke(0, std::vector<int8_t>(64, byte));
  // One byte a frame over a loop of 0..40 inside 64 equal bytes, so every frame reads the same
  // byte pair and the output is constant; out[100] and out[101] are frame 50's left and right.
  card.Play(0, 0, 0, 40, 1024, volume, 0x08);
  const auto out = Gf1Card::Render(gf1, 200);
  EXPECT_EQ(out[100], out[101]) << "the centre pan puts the same level on both sides";
  return out[100];
}

TEST(Gf1Volume, FullVolumeIsUnityGainAtTheCentrePan) {
  // 127·256·0.7071 ≈ 22988 and -128·256·0.7071 ≈ -23170: full volume at the centre pan applies
  // only the pan gain.
  EXPECT_NEAR(SteadyLevel(kFullVolume), 127 * 256 * kCentre, 1.0);
  EXPECT_NEAR(SteadyLevel(kFullVolume, -128), -128 * 256 * kCentre, 1.0);
}

TEST(Gf1Volume, RegisterFollowsTheLogarithmicScale) {
  struct Case {
    uint16_t reg;
  } cases[] = {{0xE600}, {0x8F80}, {0xC000}, {0xEFF0}};
  for (const Case& c : cases) {
    // For 0xE600: 0xE600 >> 4 = 3680 and 4095 - 3680 = 415 steps, so 2^(-415/256) ≈ 0.325 of the
    // full level.
    const int steps_down = 4095 - (c.reg >> 4);
    const double expected = 127 * 256 * kCentre * std::pow(2.0, -steps_down / 256.0);
    EXPECT_NEAR(SteadyLevel(c.reg), expected, expected * 0.01 + 1) << std::hex << c.reg;
  }
}

// 0xE60F and 0xE600 differ only in bits 3..0, which must give identical output.
TEST(Gf1Volume, TheLowFourBitsDoNotChangeTheLevel) { EXPECT_EQ(SteadyLevel(0xE60F), SteadyLevel(0xE600)); }

TEST(Gf1Output, InterpolatesLinearlyBetweenNeighbouringBytes) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Start();
  card.Poke(0, {0, 64, 0, 0});
  // 256 means F = 128, a quarter of a byte a frame: frames 0 to 7 reach 1.75 bytes, climbing in
  // quarters from 0 to 64 and falling back toward byte 2, for 0, 16, …, 64, …, 16.
  card.Play(0, 0, 0, 2, 256, kFullVolume, 0x08);  // a quarter byte a frame
  const auto out = Gf1Card::Render(gf1, 8);
  const double unit = 256 * kCentre;
  const double expected[] = {0, 16, 32, 48, 64, 48, 32, 16};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[2 * i], expected[i] * unit, 2.0) << "frame " << i;
}

TEST(Gf1Output, VoicesAddUpAndClipHard) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Start();
  card.Poke(0, std::vector<int8_t>(16, 60));
  card.Poke(16, std::vector<int8_t>(16, 127));
  card.Poke(32, std::vector<int8_t>(16, -128));
  // 512 is half a byte a frame; two voices over the bytes of 60 add to 2·60·256·0.7071 ≈ 21723,
  // within range.
  for (int v = 0; v < 2; ++v) card.Play(v, 0, 0, 8, 512, kFullVolume, 0x08);
  auto out = Gf1Card::Render(gf1, 4);
  EXPECT_NEAR(out[0], 2 * 60 * 256 * kCentre, 2.0);
  for (int v = 0; v < 2; ++v) card.Play(v, 16, 16, 24, 512, kFullVolume, 0x08);
  out = Gf1Card::Render(gf1, 4);
  // Two voices at 127 would give about 45975; the sum is clamped to 32767.
  EXPECT_EQ(out[0], 32767);
  for (int v = 0; v < 2; ++v) card.Play(v, 32, 32, 40, 512, kFullVolume, 0x08);
  out = Gf1Card::Render(gf1, 4);
  // Two voices at -128 would give about -46341; the right channel is clamped to -32768.
  EXPECT_EQ(out[1], -32768);
}

class Gf1Silence : public testing::Test {
 protected:
  void SetUp() override {
    card_.Start();
    card_.Poke(0, std::vector<int8_t>(64, 100));
  }
  pc::Gf1 gf1_;
  Gf1Card card_{gf1_};
};

TEST_F(Gf1Silence, AStoppedVoiceIsSilent) {
  card_.Play(0, 0, 0, 32, 1024, kFullVolume, 0x08);
  ASSERT_FALSE(AllZero(Gf1Card::Render(gf1_, 16)));
  card_.Select(0);
  // Writing 0x02 to the voice control register stops the voice.
  card_.Reg8(0x00, 0x02);
  EXPECT_TRUE(AllZero(Gf1Card::Render(gf1_, 256)));
  EXPECT_EQ(card_.Read8(0x80) & 0x01, 0x01) << "the voice reports itself stopped";
}

TEST_F(Gf1Silence, VolumeZeroIsSilent) {
  // The same looping voice at volume register 0 contributes nothing.
  card_.Play(0, 0, 0, 32, 1024, 0x0000, 0x08);
  EXPECT_TRUE(AllZero(Gf1Card::Render(gf1_, 256)));
}

TEST_F(Gf1Silence, ResetRegisterZeroSilencesAndStopsEveryVoice) {
  for (int v = 0; v < 14; ++v) card_.Play(v, 0, 0, 32, 1024, kFullVolume, 0x08);
  ASSERT_FALSE(AllZero(Gf1Card::Render(gf1_, 16)));
  // Reset register 0 stops and silences every voice; writing 0x07 afterwards runs the chip again
  // but leaves bit 0 set on each of them.
  card_.Reg8(0x4C, 0x00);
  EXPECT_TRUE(AllZero(Gf1Card::Render(gf1_, 256)));
  card_.Reg8(0x4C, 0x07);
  EXPECT_TRUE(AllZero(Gf1Card::Render(gf1_, 256))) << "running again does not restart the voices";
  for (int v = 0; v < 14; ++v) {
    card_.Select(v);
    EXPECT_EQ(card_.Read8(0x80) & 0x01, 0x01) << "voice " << v;
  }
}

TEST_F(Gf1Silence, RunningWithTheOutputOffIsSilentButTheVoicesMoveOn) {
  card_.Play(0, 0, 0, 1000, 1024, kFullVolume, 0x08);
  // 0x01 runs the chip with the output off: nothing comes out, yet 100 frames at one byte a frame
  // carry the voice to 100 bytes.
  card_.Reg8(0x4C, 0x01);
  EXPECT_TRUE(AllZero(Gf1Card::Render(gf1_, 100)));
  EXPECT_EQ(gf1_.voice(0).current, 100u << 9);
}

struct VoiceCase {
  int voice;
  int active_voices;
  bool sounds;
};

class Gf1ActiveVoices : public testing::TestWithParam<VoiceCase> {};

TEST_P(Gf1ActiveVoices, OnlyTheActiveVoicesSound) {
  const VoiceCase& c = GetParam();
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Start(c.active_voices);
  card.Poke(0, std::vector<int8_t>(64, 100));
  // Programming a voice at or above the active count leaves it silent, however it is set up.
  card.Play(c.voice, 0, 0, 32, 1024, kFullVolume, 0x08);
  EXPECT_EQ(AllZero(Gf1Card::Render(gf1, 256)), !c.sounds);
}

INSTANTIATE_TEST_SUITE_P(Counts, Gf1ActiveVoices,
                         testing::Values(VoiceCase{13, 14, true}, VoiceCase{14, 14, false}, VoiceCase{20, 14, false},
                                         VoiceCase{31, 14, false}, VoiceCase{31, 32, true}, VoiceCase{20, 21, true},
                                         VoiceCase{21, 21, false}));

// 0x6D & 0x1F = 13 gives 14 voices; 0x60 gives 1 but is raised to 14; 0xDB & 0x1F = 27 gives 28,
// so the bits above bit 4 are ignored; each count has its own rate.
TEST(Gf1ActiveVoiceCount, LowFiveBitsPlusOneAtLeastFourteen) {
  struct Case {
    uint8_t reg;
    int voices;
    uint32_t rate_hz;
  } cases[] = {{0x6D, 14, 44100}, {0x60, 14, 44100}, {0x6E, 15, 41160},
               {0x7F, 32, 19293}, {0xDB, 28, 22050}, {0x7A, 27, 22866}};
  for (const Case& c : cases) {
    pc::Gf1 gf1;
    Gf1Card card(gf1);
    card.Reg8(0x0E, c.reg);
    EXPECT_EQ(gf1.active_voices(), c.voices) << std::hex << int{c.reg};
    EXPECT_EQ(gf1.output_rate_hz(), c.rate_hz) << std::hex << int{c.reg};
  }
}

}  // namespace
