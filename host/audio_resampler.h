// The card's 44100 Hz stereo frames at another rate (a browser's sound runs at its device's
// rate), for a stream that arrives in blocks of any size: cubic interpolation, exact phase.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class AudioResampler {
 public:
  AudioResampler(uint32_t in_rate_hz, uint32_t out_rate_hz);

  // Input frames still needed before `out_frames` more output frames can be made.
  size_t InputFor(size_t out_frames) const;

  // Takes `in_frames` stereo frames (left, right) and writes the output frames they complete,
  // up to `max_out`, as -1..1 floats in two planes. Returns how many it wrote; input that
  // makes no output yet is kept for the next call.
  size_t Process(const int16_t* interleaved, size_t in_frames, float* left, float* right, size_t max_out);

 private:
  uint32_t in_rate_;
  uint32_t out_rate_;
  // Input frames from one before the next output's position on: the next output lies
  // between frames 1 and 2, at phase_ / out_rate_ of the way.
  std::vector<int16_t> frames_;
  uint64_t phase_ = 0;
};

}  // namespace host
