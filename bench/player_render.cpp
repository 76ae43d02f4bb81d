// Playing speed of the player and the card together, as a render of a song does it: seconds
// of music per second of CPU for a 4-channel and a 14-channel song.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "player/player_control.h"
#include "player/row_decoder.h"
#include "player/tick_clock.h"
#include "player/tick_effects.h"
#include "shell/program_state.h"
#include "song/song_store.h"
#include "sound/sample_memory.h"

namespace {

// A song whose every channel has a note and an effect on every row, over two patterns.
class BusySong {
 public:
  // Builds everything in the object's own storage. The order list alternates patterns 0 and 1 over
  // its first 16 entries and leaves the rest at 255, and instruments 1 to 4 get looped random
  // samples.
  explicit BusySong(int channels) {
    std::memset(&order_, 0, sizeof order_);
    std::memset(order_.entries, 255, sizeof order_.entries);
    for (int i = 0; i < 16; ++i) order_.entries[i] = static_cast<uint8_t>(i % 2);
    for (int n = 1; n <= 4; ++n) {
      vx::InstrumentRecord& r = records_[n];
      std::memset(&r, 0, sizeof r);
      // Lengths run 2700, 3400, 4100 and 4800 bytes for n = 1..4, each looping from byte 200 to
      // its end.
      r.sample_length = 2000 + 700 * n;
      r.loop_start = 200;
      r.loop_length = static_cast<int32_t>(r.sample_length - 200);
      r.default_volume = 48;
      r.c2_rate = static_cast<uint16_t>(8363 + 1000 * n);
      samples_[n].resize(r.sample_length);
      uint32_t seed = 77u * n;
      for (uint8_t& b : samples_[n]) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    }
    // Command and parameter pairs. (row + c + p) % 4 picks one per cell, so neighbouring channels
    // and the two patterns run different effects on the same row.
    const uint8_t commands[4][2] = {{4, 0x46}, {10, 0x02}, {0, 0x37}, {1, 2}};
    for (int p = 0; p < 2; ++p)
      for (int row = 0; row < 64; ++row) {
        for (int c = 0; c < channels; ++c) {
          const int k = (row + c + p) % 4;
          // Five bytes a cell. Notes stay within 25..72, and the instrument steps through 1..4,
          // changing every 8 rows.
          rows_[p].push_back(static_cast<uint8_t>(0xA0 | c));
          rows_[p].push_back(static_cast<uint8_t>(25 + (row * 7 + c * 5) % 48));
          rows_[p].push_back(static_cast<uint8_t>(1 + (c + row / 8) % 4));
          rows_[p].push_back(commands[k][0]);
          rows_[p].push_back(commands[k][1]);
        }
        // A zero byte closes each of the 64 rows.
        rows_[p].push_back(0);
      }
  }

  // Points the player's globals at this object's arrays, so the object must outlive playback.
  // Sample memory is reset before the four uploads.
  void Install(int channels) {
    vx::CurrentOrderList = &order_;
    vx::ChannelBound = static_cast<uint16_t>(channels - 1);
    vx::ResetSampleMemory();
    for (int n = 1; n <= 4; ++n) {
      vx::InstrumentTable[n].record = &records_[n];
      vx::InstrumentTable[n].sample = samples_[n].data();
      vx::InstrumentTable[n].sample_bytes = static_cast<uint32_t>(samples_[n].size());
      vx::UploadInstrument(static_cast<uint16_t>(n));
    }
    for (uint8_t p = 0; p < 2; ++p) vx::RegisterPatternRows(p, rows_[p].data(), static_cast<uint16_t>(rows_[p].size()));
  }

  // Clears every global that Install pointed at this object, so it must run before the object goes
  // away.
  void Remove() {
    vx::CurrentOrderList = nullptr;
    for (int n = 1; n <= 4; ++n) vx::InstrumentTable[n] = {};
    for (uint8_t p = 0; p < 2; ++p) vx::ForgetPatternRows(p);
  }

 private:
  vx::OrderList order_;
  // Index 0 is unused; instruments are numbered 1 to 4.
  vx::InstrumentRecord records_[5];
  std::vector<uint8_t> samples_[5];
  std::vector<uint8_t> rows_[2];
};

void BM_PlayerRender(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  pc::Machine m{pc::MachineConfig{}};
  pc::MachineScope scope(m);
  vx::ResetProgramState();
  BusySong song(channels);
  vx::InitPlayer();
  vx::StartSound(0x220);
  song.Install(channels);
  vx::StartSong(0, 0);
  constexpr size_t kFrames = 4410;  // a tenth of a second per call
  std::vector<int16_t> out(2 * kFrames);
  // Ten blocks of 4410 frames, one second at 44100 Hz, run before timing starts.
  for (int i = 0; i < 10; ++i) m.RenderAudio(out.data(), kFrames);  // the song in full swing
  for (auto _ : state) {
    m.RenderAudio(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  // Only the last rendered block is checked, and the error is raised only after the song and sound
  // are stopped and the song removed.
  const bool silent = std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; });
  vx::StopSong();
  vx::StopSound();
  song.Remove();
  if (silent) state.SkipWithError("the song rendered silence");
  // Each iteration renders 4410 / 44100 = 0.1 s of music, so the rate counter gives music seconds
  // per CPU second.
  state.counters["music_s_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayerRender)->Arg(4)->Arg(14)->Unit(benchmark::kMillisecond);

}  // namespace
