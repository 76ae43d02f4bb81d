// The card's mixing speed in a browser: the native gf1_mix benchmark's song, rendered in
// blocks of 4410 frames for two seconds; prints voice frames a second. Built by host/web/
// (target bench_gf1_mix) and run by bench/web_mix_compare.sh.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gf1_song.h"
#include "pc/gf1.h"

int main() {
  pc::Gf1 gf1;
  gf1_bench::SetUpSong(gf1);
  constexpr size_t kFrames = 4410;
  std::vector<int16_t> out(2 * kFrames);
  using Clock = std::chrono::steady_clock;
  // A warm-up, then as many blocks as fit in two seconds.
  for (int i = 0; i < 20; ++i) gf1.Render(out.data(), kFrames);
  uint64_t blocks = 0;
  uint32_t check = 0;
  const auto start = Clock::now();
  double seconds = 0;
  while (seconds < 2.0) {
    gf1.Render(out.data(), kFrames);
    check += static_cast<uint16_t>(out[blocks % out.size()]);
    ++blocks;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double voice_frames = static_cast<double>(blocks) * kFrames * gf1_bench::kVoices;
  std::printf("voice_frames_per_s %.0f x_real_time %.1f (check %u)\n", voice_frames / seconds,
              static_cast<double>(blocks) * kFrames / 44100.0 / seconds, check);
  return 0;
}
