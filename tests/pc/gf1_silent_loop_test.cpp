// Voices that add nothing to the output (parked over zero bytes, or at volume 0) still move
// through their loops exactly as sounding ones do, and sound again once their loop does.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "pc/gf1.h"
#include "pc/gf1_card.h"

namespace {

using gf1_test::Gf1Card;

constexpr uint16_t kFullVolume = 0xFFF0;
// Long enough for every loop position below and the byte after it.
constexpr uint32_t kSampleLength = 3000;

struct LoopCase {
  const char* name;
  uint32_t current, loop_start, end;  // bytes
  // f is written to the frequency register as 2·f.
  uint16_t f;                         // 1/512 bytes a frame
  uint8_t control;
};

// The same voice on three cards: one whose loop bytes sound, one whose loop holds only
// zeros, and one whose loop sounds but whose volume is 0.
struct ThreeCards {
  pc::Gf1 sounding, zero, muted;

  explicit ThreeCards(const LoopCase& c) {
    for (pc::Gf1* gf1 : {&sounding, &zero, &muted}) {
      Gf1Card card(*gf1);
      card.Start();
      std::vector<int8_t> bytes(kSampleLength, 40);
      if (gf1 == &zero)
        for (uint32_t a = c.loop_start; a <= c.end + 1 && a < kSampleLength; ++a) bytes[a] = 0;
      card.Poke(0, bytes);
      // Only the muted card gets volume register 0; all three share the positions, frequency and
      // control.
      card.Play(0, c.current, c.loop_start, c.end, static_cast<uint16_t>(2 * c.f), gf1 == &muted ? 0 : kFullVolume,
                c.control);
    }
  }
};

class Gf1SilentLoop : public testing::TestWithParam<LoopCase> {};

TEST_P(Gf1SilentLoop, MovesOnLikeASoundingVoice) {
  const LoopCase c = GetParam();
  ThreeCards cards(c);
  // Uneven chunk sizes, several below and above 256 and one of 3, so that position and control
  // must match the sounding card after every chunk, not just at the end.
  for (size_t frames : {1, 255, 256, 700, 4096, 3, 10000}) {
    Gf1Card::Render(cards.sounding, frames);
    const std::vector<int16_t> zero_out = Gf1Card::Render(cards.zero, frames);
    const std::vector<int16_t> muted_out = Gf1Card::Render(cards.muted, frames);
    const pc::Gf1VoiceView want = cards.sounding.voice(0);
    for (pc::Gf1* gf1 : {&cards.zero, &cards.muted}) {
      const pc::Gf1VoiceView got = gf1->voice(0);
      EXPECT_EQ(got.current, want.current) << (gf1 == &cards.zero ? "zero loop" : "volume 0") << " after " << frames;
      EXPECT_EQ(got.control, want.control) << (gf1 == &cards.zero ? "zero loop" : "volume 0") << " after " << frames;
    }
    // Volume 0 silences every frame, wherever the voice is.
    for (int16_t s : muted_out) ASSERT_EQ(s, 0);
    // The zero card can only be checked for silence when the voice starts inside the loop: "tail
    // then parked" plays bytes of 40 before it arrives, and "back and forth from the end" starts
    // at the end itself.
    if (c.current >= c.loop_start && c.current < c.end) {
      for (int16_t s : zero_out) ASSERT_EQ(s, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, Gf1SilentLoop,
                         testing::Values(LoopCase{"parked", 2006, 2006, 2008, 800,
                                                  0x08},  // a finished sample's two zero bytes
                                         LoopCase{"tail then parked", 1500, 2006, 2008, 611, 0x08},
                                         LoopCase{"forward", 1000, 1000, 1237, 1001, 0x08},
                                         LoopCase{"step longer than the loop", 500, 500, 503, 2900, 0x08},
                                         LoopCase{"backwards", 1236, 1000, 1237, 777, 0x48},
                                         LoopCase{"back and forth", 1100, 1000, 1237, 1522, 0x18},
                                         LoopCase{"back and forth from the end", 1237, 1000, 1237, 333, 0x58},
                                         LoopCase{"back and forth, tiny", 700, 700, 701, 1400, 0x18},
                                         LoopCase{"standing still", 1200, 1000, 1237, 0, 0x08}),
                         [](const testing::TestParamInfo<LoopCase>& info) {
                           std::string name = info.param.name;
                           // Non-alphanumeric characters become underscores, so "tail then parked"
                           // becomes tail_then_parked, a valid test name.
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

class Gf1ParkedVoice : public testing::Test {
 protected:
  void SetUp() override {
    card_.Start();
    // Bytes 0 to 63 are zero and 100 to 107 are 50; the voice loops 10..12 at half a byte a frame,
    // and 3000 frames leave it parked over zeros.
    card_.Poke(0, std::vector<int8_t>(64, 0));
    card_.Poke(100, std::vector<int8_t>(8, 50));
    card_.Play(0, 10, 10, 12, 512, kFullVolume, 0x08);
    Gf1Card::Render(gf1_, 3000);
  }
  static bool Sounds(const std::vector<int16_t>& out) {
    for (int16_t s : out)
      if (s != 0) return true;
    return false;
  }
  pc::Gf1 gf1_;
  Gf1Card card_{gf1_};
};

TEST_F(Gf1ParkedVoice, SoundsOnceItsLoopBytesAreWritten) {
  EXPECT_FALSE(Sounds(Gf1Card::Render(gf1_, 512)));
  // Writing 64 at byte 11, inside the loop, is enough to make the parked voice sound.
  card_.Poke(11, {64});
  EXPECT_TRUE(Sounds(Gf1Card::Render(gf1_, 512)));
}

TEST_F(Gf1ParkedVoice, SoundsOnceItsLoopIsMovedOntoSound) {
  EXPECT_FALSE(Sounds(Gf1Card::Render(gf1_, 512)));
  card_.Select(0);
  // End, then current, then loop start are moved onto the bytes of 50 at 100..104.
  card_.SetAddress(0x04, 104 << 9);
  card_.SetAddress(0x0A, 100 << 9);
  card_.SetAddress(0x02, 100 << 9);
  EXPECT_TRUE(Sounds(Gf1Card::Render(gf1_, 512)));
}

TEST_F(Gf1ParkedVoice, SoundsOnceItsVolumeComesBack) {
  card_.Select(0);
  // The loop bytes become 30 but the volume drops to 0, so the silence comes from the volume alone
  // until 0xFFF0 is written back.
  card_.Poke(10, {30, 30, 30});
  card_.Reg16(0x09, 0);
  EXPECT_FALSE(Sounds(Gf1Card::Render(gf1_, 512)));
  card_.Reg16(0x09, kFullVolume);
  EXPECT_TRUE(Sounds(Gf1Card::Render(gf1_, 512)));
}

}  // namespace
