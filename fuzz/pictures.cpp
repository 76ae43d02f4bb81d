// The pictures through the title sequence: DATA.003 (the title picture) and DATA.004 (the logo
// band) on a machine, the background faded in, the logo drawn and the picture revealed.
//
// Input: a 4-byte little-endian length and that many bytes of DATA.003, then DATA.004
// (fuzz_input.h). A run ends normally or with the program's run-time error stop (a picture
// too short); anything else is a fault, as is a block that the sequence takes and keeps.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "pc/machine.h"
#include "platform/dos.h"
#include "shell/program_state.h"
#include "viewer/display.h"
#include "viewer/title.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto files = fuzz::SplitFiles(data, size, 2);
  pc::Machine machine(fuzz::PageMachineConfig({{"DATA.003", std::move(files[0])}, {"DATA.004", std::move(files[1])}}));
  vx::ResetProgramState();

  uint32_t free_before = 0;
  uint32_t free_after = 0;
  machine.Run([&] {
    free_before = platform::MemoryFree();
    vx::EnterPageMode();
    vx::FadeInBackground();
    vx::RunTitleSequence();
    free_after = platform::MemoryFree();
  });
  const pc::MachineStop& stop = machine.last_stop();
  if (stop.exit_code != 0 && stop.report.empty()) __builtin_trap();
  if (stop.exit_code == 0 && free_after != free_before) __builtin_trap();
  return 0;
}
