// pack on any authoring folder of two articles, two pictures and a song: the six data files
// are written, or the pack is refused with a fault that names a file of the folder and nothing
// is written.
//
// Input (fuzz_input.h): the contents page's markup, the second article's markup,
// art/title.png and art/logo.png, each a 4-byte little-endian length and its bytes; the rest
// is songs/song1.vxs, which songs/song2.vxs repeats.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.h"
#include "scratch_folder.h"
#include "shell/program_state.h"
#include "tools/pack_fault.h"
#include "tools/pack_issue.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto files = fuzz::SplitFiles(data, size, 5);
  const fs::path& scratch = fuzz::Scratch().Fresh();
  const fs::path src = scratch / "src";
  const fs::path out = scratch / "out";
  Write(src / "articles/01-contents.txt", files[0]);
  Write(src / "articles/02-article.txt", files[1]);
  Write(src / "art/title.png", files[2]);
  Write(src / "art/logo.png", files[3]);
  Write(src / "songs/song1.vxs", files[4]);
  Write(src / "songs/song2.vxs", files[4]);

  vx::ResetProgramState();
  try {
    if (tools::PackIssue(src.string(), out.string()) != 2) __builtin_trap();
  } catch (const tools::PackFault& fault) {
    if (fault.file().rfind(src.string(), 0) != 0) __builtin_trap();
    if (fs::exists(out)) __builtin_trap();
    return 0;
  }
  for (int n = 1; n <= 6; ++n) {
    if (!fs::is_regular_file(out / ("DATA.00" + std::to_string(n)))) __builtin_trap();
  }
  return 0;
}
