// unpack on damaged issues: the six data files from the input in a folder, exported into
// another; unpack finishes (0) or names what is wrong (1), and never stops the process.
//
// Input (fuzz_input.h): DATA.002, DATA.001, DATA.003, DATA.004 and DATA.005, each a 4-byte
// little-endian length and its bytes; the rest is DATA.006.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.h"
#include "scratch_folder.h"
#include "shell/program_state.h"
#include "tools/commands.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"DATA.002", "DATA.001", "DATA.003", "DATA.004", "DATA.005", "DATA.006"};
  const auto files = fuzz::SplitFiles(data, size, 6);
  const fs::path& scratch = fuzz::Scratch().Fresh();
  const fs::path issue = scratch / "issue";
  fs::create_directories(issue);
  for (size_t i = 0; i < files.size(); ++i)
    std::ofstream(issue / kNames[i], std::ios::binary)
        .write(reinterpret_cast<const char*>(files[i].data()), static_cast<std::streamsize>(files[i].size()));

  vx::ResetProgramState();
  const int code = tools::RunUnpack({issue.string(), (scratch / "out").string()});
  if (code != 0 && code != 1) __builtin_trap();
  return 0;
}
