// The card's output at a browser's rate: equal rates pass through, blocks of any size give
// the same stream, InputFor asks for just enough, and a tone keeps its shape and pitch.
#include "host/audio_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// `frames` stereo frames of a sine, left and right a quarter turn apart.
std::vector<int16_t> Tone(size_t frames, double hz, double rate) {
  std::vector<int16_t> out(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    const double phase = 2 * M_PI * hz * static_cast<double>(i) / rate;
    out[2 * i] = static_cast<int16_t>(std::lround(20000 * std::sin(phase)));
    out[2 * i + 1] = static_cast<int16_t>(std::lround(20000 * std::cos(phase)));
  }
  return out;
}

struct Output {
  std::vector<float> left, right;
};

// Feeds `input` in blocks of the given sizes (repeated), taking everything that comes out.
Output Resample(uint32_t out_rate, const std::vector<int16_t>& input, const std::vector<size_t>& blocks) {
  host::AudioResampler r(44100, out_rate);
  Output out;
  size_t pos = 0;
  for (size_t b = 0; pos < input.size() / 2; ++b) {
    const size_t n = std::min(blocks[b % blocks.size()], input.size() / 2 - pos);
    std::vector<float> l(3 * n + 8), rr(3 * n + 8);
    const size_t made = r.Process(&input[2 * pos], n, l.data(), rr.data(), l.size());
    out.left.insert(out.left.end(), l.begin(), l.begin() + static_cast<std::ptrdiff_t>(made));
    out.right.insert(out.right.end(), rr.begin(), rr.begin() + static_cast<std::ptrdiff_t>(made));
    pos += n;
  }
  return out;
}

TEST(AudioResampler, EqualRatesPassFramesThrough) {
  const auto input = Tone(1000, 441, 44100);
  const Output out = Resample(44100, input, {1000});
  ASSERT_EQ(out.left.size(), 998u);  // the last two wait for the frames after them
  for (size_t i = 0; i < out.left.size(); ++i) {
    ASSERT_EQ(out.left[i], input[2 * i] / 32768.0f) << i;
    ASSERT_EQ(out.right[i], input[2 * i + 1] / 32768.0f) << i;
  }
}

TEST(AudioResampler, BlockSizesDoNotChangeTheStream) {
  const auto input = Tone(20000, 1000, 44100);
  for (uint32_t rate : {48000u, 32000u, 96000u}) {
    const Output whole = Resample(rate, input, {20000});
    const Output pieces = Resample(rate, input, {1, 7, 128, 3, 1024, 2});
    EXPECT_EQ(whole.left, pieces.left) << rate;
    EXPECT_EQ(whole.right, pieces.right) << rate;
  }
}

TEST(AudioResampler, InputForGivesJustEnoughFrames) {
  const auto input = Tone(50000, 300, 44100);
  for (uint32_t rate : {48000u, 44100u, 22050u, 96000u}) {
    host::AudioResampler r(44100, rate);
    size_t pos = 0;
    for (size_t want : {1u, 5u, 480u, 37u, 1000u, 2u, 733u}) {
      const size_t need = r.InputFor(want);
      ASSERT_LE(pos + need, input.size() / 2);
      std::vector<float> l(want), rr(want);
      if (need > 0) {
        host::AudioResampler short_of_one = r;
        EXPECT_LT(short_of_one.Process(&input[2 * pos], need - 1, l.data(), rr.data(), want), want)
            << rate << " " << want;
      }
      EXPECT_EQ(r.Process(&input[2 * pos], need, l.data(), rr.data(), want), want) << rate << " " << want;
      pos += need;
    }
  }
}

TEST(AudioResampler, ToneKeepsItsShapeAtAnotherRate) {
  const double hz = 1000;
  const auto input = Tone(44100, hz, 44100);
  const Output out = Resample(48000, input, {512});
  ASSERT_GT(out.left.size(), 47000u);
  double worst = 0;
  for (size_t i = 0; i < out.left.size(); ++i) {
    const double phase = 2 * M_PI * hz * static_cast<double>(i) / 48000;
    worst = std::max(worst, std::abs(out.left[i] - 20000 * std::sin(phase) / 32768));
    worst = std::max(worst, std::abs(out.right[i] - 20000 * std::cos(phase) / 32768));
  }
  EXPECT_LT(worst, 0.002);  // about -54 dB of the full scale
}

}  // namespace
