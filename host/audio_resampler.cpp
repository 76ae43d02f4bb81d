// Resampling of the card's output.
#include "host/audio_resampler.h"

#include <algorithm>

namespace host {

namespace {

// Catmull-Rom through four neighbours, at t between b and c.
float Cubic(float a, float b, float c, float d, float t) {
  return b + 0.5f * t * (c - a + t * (2.0f * a - 5.0f * b + 4.0f * c - d + t * (3.0f * (b - c) + d - a)));
}

}  // namespace

AudioResampler::AudioResampler(uint32_t in_rate_hz, uint32_t out_rate_hz)
    : in_rate_(in_rate_hz), out_rate_(out_rate_hz), frames_(2, 0) {}  // silence before the first frame

size_t AudioResampler::InputFor(size_t out_frames) const {
  if (out_frames == 0) return 0;
  // The last of them lies after frame 1 + whole steps, and needs two frames beyond that.
  const uint64_t ahead = (phase_ + static_cast<uint64_t>(out_frames - 1) * in_rate_) / out_rate_;
  const uint64_t needed = 1 + ahead + 3;
  const uint64_t have = frames_.size() / 2;
  return needed > have ? static_cast<size_t>(needed - have) : 0;
}

size_t AudioResampler::Process(const int16_t* interleaved, size_t in_frames, float* left, float* right,
                               size_t max_out) {
  frames_.insert(frames_.end(), interleaved, interleaved + 2 * in_frames);
  const size_t have = frames_.size() / 2;
  size_t base = 0;  // the frame before the next output's position
  size_t made = 0;
  constexpr float kScale = 1.0f / 32768.0f;
  while (made < max_out && base + 3 < have) {
    const float t = static_cast<float>(static_cast<double>(phase_) / out_rate_);
    const int16_t* f = &frames_[2 * base];
    left[made] = Cubic(f[0], f[2], f[4], f[6], t) * kScale;
    right[made] = Cubic(f[1], f[3], f[5], f[7], t) * kScale;
    ++made;
    phase_ += in_rate_;
    base += static_cast<size_t>(phase_ / out_rate_);
    phase_ %= out_rate_;
  }
  frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(2 * std::min(base, have)));
  return made;
}

}  // namespace host
