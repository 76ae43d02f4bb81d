// The GF1's mix to the last bit: every frame is the interpolated byte pair times the side
// gains, whatever the pitch, the direction, the gain or the sample bytes (extremes included).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "pc/gf1.h"
#include "pc/gf1_card.h"
#include "pc/gf1_gain.h"

namespace {

using gf1_test::Gf1Card;

// Bytes from a small generator, with runs of the extremes -128 and 127 mixed in.
std::vector<int8_t> Bytes(size_t length, uint32_t seed) {
  std::vector<int8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245 + 12345;
    const uint32_t r = seed >> 16;
    bytes[i] = static_cast<int8_t>((r & 0x300) == 0 ? ((r & 1) ? 127 : -128) : static_cast<int>(r & 0xFF) - 128);
  }
  return bytes;
}

int16_t Expected(const std::vector<int8_t>& bytes, int64_t position, int32_t gain) {
  const auto index = static_cast<size_t>(position >> 32);
  const int32_t fraction = static_cast<int32_t>((position >> 16) & 0xFFFF);
  const int32_t s0 = bytes[index];
  const int32_t s1 = bytes[index + 1];
  const int32_t s = s0 * 256 + (((s1 - s0) * fraction) >> 8);
  const int32_t mixed = (s * gain) >> 7;
  return static_cast<int16_t>(std::clamp((mixed + 128) >> 8, -32768, 32767));
}

struct MixCase {
  uint16_t frequency;  // the register value: F in bits 15..1
  uint16_t volume;
  uint8_t pan;
  bool backwards;
  size_t frames;  // rendered in one call
};

// The second parameter: whether the mixer may use a wider vector unit, where the host has one.
class Gf1MixExact : public testing::TestWithParam<std::tuple<MixCase, bool>> {
 protected:
  void SetUp() override { wide_before_ = pc::AllowWideMixing(std::get<1>(GetParam())); }
  void TearDown() override { pc::AllowWideMixing(wide_before_); }
  bool wide_before_ = true;
};

TEST_P(Gf1MixExact, EveryFrameIsTheInterpolatedPairTimesTheSideGains) {
  const MixCase c = std::get<0>(GetParam());
  constexpr uint32_t kLength = 40000;
  const std::vector<int8_t> bytes = Bytes(kLength, c.frequency * 31u + c.pan);
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Start();
  card.Poke(0, bytes);
  // Far enough from both ends that no boundary is met, on an address with a fraction.
  const uint32_t start_512 = (c.backwards ? kLength - 200 : 100) * 512 + 317;
  card.Play(0, 0, 0, kLength - 1, c.frequency, c.volume, c.backwards ? 0x40 : 0x00);
  card.SetAddress(0x0A, start_512);
  card.Reg8(0x0C, c.pan);
  card.Reg8(0x00, c.backwards ? 0x40 : 0x00);
  const std::vector<int16_t> out = Gf1Card::Render(gf1, c.frames);

  const int32_t left = pc::SideGain(c.volume, pc::PanGainLeft(c.pan));
  const int32_t right = pc::SideGain(c.volume, pc::PanGainRight(c.pan));
  const int64_t step = int64_t{c.frequency >> 1} << 23;
  int64_t position = int64_t{start_512} << 23;
  int wrong = 0;
  for (size_t i = 0; i < c.frames && wrong < 5; ++i) {
    const int16_t l = Expected(bytes, position, left);
    const int16_t r = Expected(bytes, position, right);
    if (out[2 * i] != l || out[2 * i + 1] != r) {
      ++wrong;
      ADD_FAILURE() << "frame " << i << ": got " << out[2 * i] << "," << out[2 * i + 1] << " expected " << l << ","
                    << r;
    }
    position += c.backwards ? -step : step;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Gf1MixExact,
    testing::Combine(testing::Values(MixCase{0x1FFF, 0xFFF0, 0, false, 1000},     // full gain hard left
                                     MixCase{2 * 1001, 0xFFF0, 15, false, 1003},  // full gain hard right
                                     MixCase{2 * 97, 0xE5A0, 7, false, 4099},     // slow, centre
                                     MixCase{2 * 32767, 0xFFF0, 3, false, 550},   // 64 bytes a frame
                                     MixCase{2 * 777, 0xC870, 11, true, 2001},    // backwards
                                     MixCase{0, 0xFFF0, 5, false, 333},           // standing still
                                     MixCase{2 * 513, 0xFFF0, 0, false, 3}),      // fewer frames than a group
                     testing::Bool()));

}  // namespace
