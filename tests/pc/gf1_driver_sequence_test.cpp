// The card under the reader's own driver: a reset leaves every voice silent and stopped, an
// uploaded sample started on a voice plays at the driver's pitch and volume, and stopping or
// silencing quiets it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pc/gf1.h"
#include "pc/machine.h"
#include "sound/gf1_driver.h"
#include "sound/sample_memory.h"

namespace {

class Gf1UnderTheDriver : public testing::Test {
 protected:
  void SetUp() override { saved_slot_ = vx::SampleSlot[kInstrument]; }
  void TearDown() override { vx::SampleSlot[kInstrument] = saved_slot_; }

  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    machine_.gf1()->Render(out.data(), frames);
    return out;
  }
  static bool AllZero(const std::vector<int16_t>& out) {
    for (int16_t s : out)
      if (s != 0) return false;
    return true;
  }
  // A looped square of 64 bytes across a 64 KB page edge: 32 bytes of C0h, 32 of 40h, as
  // the song holds them (unsigned).
  void UploadSquare() {
    std::vector<uint8_t> wave(64);
    for (int i = 0; i < 64; ++i) wave[i] = i < 32 ? 0xC0 : 0x40;
    vx::WriteCardMemory(wave.data(), kStart, 64);
    vx::SampleSlot[kInstrument] = vx::SampleSlotRecord{kStart, 64, 0, 64, 1};
  }

  static constexpr uint16_t kInstrument = 7;
  static constexpr int32_t kStart = 0xFFE0;
  pc::Machine machine_{pc::MachineConfig{}};
  vx::SampleSlotRecord saved_slot_;
};

TEST_F(Gf1UnderTheDriver, ResetLeavesEveryVoiceStoppedAndSilent) {
  machine_.Run([&] { vx::ResetCard(0x220); });
  pc::Gf1& gf1 = *machine_.gf1();
  EXPECT_EQ(gf1.reset_register(), 0x07);
  EXPECT_EQ(gf1.active_voices(), 14);
  EXPECT_EQ(gf1.output_rate_hz(), 44100u);
  for (int v = 0; v < 32; ++v) {
    const pc::Gf1VoiceView view = gf1.voice(v);
    EXPECT_EQ(view.control & 0x01, 0x01) << "voice " << v;
    EXPECT_EQ(view.volume, 0) << "voice " << v;
  }
  EXPECT_TRUE(AllZero(Render(1000)));
}

TEST_F(Gf1UnderTheDriver, StartedVoicePlaysAtTheDriversPitchAndVolume) {
  machine_.Run([&] {
    vx::ResetCard(0x220);
    UploadSquare();
    vx::SelectVoice(13);
    vx::StartVoice(kInstrument, 8363, 64, 0);
  });
  const auto out = Render(44100);
  int crossings = 0;
  for (size_t i = 2; i < out.size(); i += 2)
    if (out[i - 2] < 0 && out[i] >= 0) ++crossings;
  // 8363 / 64 periods a second, to within the driver's rounding of the frequency.
  EXPECT_NEAR(crossings, 97 * 44100 / 512.0 / 64, 1.0);
  // Volume 64 is 415 steps of the logarithmic scale below full.
  const double level = 64 * 256 * 0.70710678 * std::pow(2.0, -415 / 256.0);
  EXPECT_NEAR(out[2 * 10], level, level * 0.01);
  EXPECT_NEAR(out[2 * 200], -level, level * 0.01);
}

TEST_F(Gf1UnderTheDriver, StopVoiceAndSilenceCardQuietTheCard) {
  for (bool whole_card : {false, true}) {
    machine_.Run([&] {
      vx::ResetCard(0x220);
      UploadSquare();
      vx::SelectVoice(0);
      vx::StartVoice(kInstrument, 22050, 64, 0);
    });
    ASSERT_FALSE(AllZero(Render(100)));
    machine_.Run([&] { whole_card ? vx::SilenceCard() : vx::StopVoice(); });
    EXPECT_TRUE(AllZero(Render(1000))) << (whole_card ? "SilenceCard" : "StopVoice");
  }
}

}  // namespace
