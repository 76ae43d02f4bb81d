// The GF1's mixing speed: 14 looped voices at 44100 Hz, as the reader's songs play them, and
// 14 voices left parked over the two zero bytes behind their finished samples.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gf1_song.h"
#include "pc/gf1.h"
#include "pc/gf1_card.h"
#include "pc/gf1_voice.h"

namespace {

using gf1_test::Gf1Card;

using gf1_bench::kVoices;
using gf1_bench::SetUpSong;

// `range(0)` frames per call, as a host's sound callback asks for them.
void BM_Gf1Mix(benchmark::State& state) {
  pc::Gf1 gf1;
  SetUpSong(gf1);
  const size_t frames = static_cast<size_t>(state.range(0));
  std::vector<int16_t> out(2 * frames);
  for (auto _ : state) {
    gf1.Render(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double voice_frames = static_cast<double>(state.iterations()) * frames * kVoices;
  state.counters["voice_frames_per_s"] = benchmark::Counter(voice_frames, benchmark::Counter::kIsRate);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * frames / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Gf1Mix)->Arg(512)->Arg(4410)->Arg(44100);

// The same with the 128-bit vector unit only, as on CPUs without a wider one.
void BM_Gf1MixNarrow(benchmark::State& state) {
  const bool before = pc::AllowWideMixing(false);
  BM_Gf1Mix(state);
  pc::AllowWideMixing(before);
}
BENCHMARK(BM_Gf1MixNarrow)->Arg(4410);

// Play-once samples that have ended: each voice circles over two zero bytes behind its
// sample (loop start S + L + 6, end S + L + 8), as the driver leaves them.
void BM_Gf1MixParked(benchmark::State& state) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Start(kVoices);
  for (int v = 0; v < kVoices; ++v) {
    const uint32_t sample = 4096 * static_cast<uint32_t>(v);
    const uint32_t length = 1000;
    card.Poke(sample, std::vector<int8_t>(length, 60));
    card.Poke(sample + length, std::vector<int8_t>(16, 0));
    card.Play(v, sample + length + 6, sample + length + 6, sample + length + 8,
              static_cast<uint16_t>(2 * (60 + 97 * v)), 0xE000, 0x08);
  }
  const size_t frames = static_cast<size_t>(state.range(0));
  std::vector<int16_t> out(2 * frames);
  for (auto _ : state) {
    gf1.Render(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * frames / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Gf1MixParked)->Arg(512)->Arg(44100);

}  // namespace
