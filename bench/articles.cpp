// How long opening an article takes: LoadArticle of a full 12000-byte article.
#include "viewer/articles.h"

#include <benchmark/benchmark.h>

#include <string>

#include "pc/machine.h"
#include "support/viewer_issue_files.h"

namespace {

void BM_LoadArticle12000(benchmark::State& state) {
  std::string text;
  // Cycles through the 95 printable characters 32 to 126, so the 12000 bytes hold no control
  // codes; i = 95 gives a space again.
  for (int i = 0; i < 12000; ++i) text.push_back(static_cast<char>(32 + i % 95));
  pc::MachineConfig config;
  config.files = viewer_test::ArticleFiles({"contents", text});
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  vx::AllocateColumnBuffers();
  for (auto _ : state) {
    vx::LoadArticle(2);
    benchmark::DoNotOptimize(vx::ColumnTable[20][9599]);
  }
  // Each iteration counts as the article's 12000 bytes, so throughput reads as text loaded a
  // second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 12000);
}
BENCHMARK(BM_LoadArticle12000);

}  // namespace
