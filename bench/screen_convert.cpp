// The cost of turning the planes into a frame of pixels, as the window does at every retrace.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "pc/machine.h"
#include "pc/screen.h"
#include "platform/ports.h"
#include "platform/video.h"

namespace {

// A full 400-line screen of random colours.
void FillScreen(pc::Machine& machine) {
  // Makes this machine current for the platform calls that follow, until FillScreen returns.
  pc::MachineScope scope(machine);
  platform::SetVideoMode(platform::kVideoModePlanar);
  // Writes 0 to register 9 through index port 0x3D4 and then data port 0x3D5; the index write has
  // to come first.
  platform::OutPort8(0x3D4, 0x09);
  platform::OutPort8(0x3D5, 0x00);
  // A fixed seed, so every run converts the same screen.
  std::mt19937 random(4);
  for (int p = 0; p < 4; ++p)
    for (uint32_t i = 0; i < 400 * 80; ++i) machine.vga().plane(p)[i] = static_cast<uint8_t>(random());
}

void BM_ConvertScreen(benchmark::State& state) {
  pc::Machine machine(pc::MachineConfig{});
  FillScreen(machine);
  // One 32-bit pixel for each of the 640 x 400 = 256000 positions; the RGB variant below needs
  // three bytes each, 768000.
  std::vector<uint32_t> pixels(640 * 400);
  for (auto _ : state) {
    pc::ConvertScreen(machine.vga(), pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  // One item is one whole frame converted.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertScreen)->Unit(benchmark::kMicrosecond);

void BM_ConvertScreenRgb(benchmark::State& state) {
  pc::Machine machine(pc::MachineConfig{});
  FillScreen(machine);
  std::vector<uint8_t> rgb(640 * 400 * 3);
  for (auto _ : state) {
    pc::ConvertScreenRgb(machine.vga(), rgb.data());
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertScreenRgb)->Unit(benchmark::kMicrosecond);

}  // namespace
