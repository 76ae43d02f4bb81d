// How long a column slide takes to draw: ShowColumns forward, ten steps of 240 rows each.
// Headless, the retrace waits move the machine's virtual clock and cost no real time.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "viewer/articles.h"
#include "viewer/page_view.h"

namespace {

void BM_SlideForward(benchmark::State& state) {
  pc::Machine machine(pc::MachineConfig{});
  pc::MachineScope scope(machine);
  vx::AllocateColumnBuffers();
  for (int b = 1; b <= 21; ++b)
    for (uint32_t i = 0; i < vx::ColumnBufferBytes; ++i) vx::ColumnTable[b][i] = static_cast<uint8_t>(b + i);
  for (auto _ : state) vx::ShowColumns(1, vx::SlideForward);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10);  // slide steps
}
BENCHMARK(BM_SlideForward);

}  // namespace
