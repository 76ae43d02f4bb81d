// The importer on any bytes, through the module library: a module becomes a song that the
// reader's own loader takes, or is refused with a reason; never both, never neither.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/machine.h"
#include "shell/program_state.h"
#include "song/song_loader.h"
#include "song/song_store.h"
#include "tools/module_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tools::ModuleImport result = tools::ImportModule(data, size);
  if (result.ok == !result.error.empty()) __builtin_trap();
  if (!result.ok) return 0;

  // What the importer writes, the reader loads.
  pc::MachineConfig config;
  config.files["DATA.005"] = std::make_shared<const pc::FileBytes>(result.song);
  pc::Machine machine(config);
  vx::ResetProgramState();
  const int code = machine.Run([] {
    vx::InitSongStore();
    vx::LoadSong("DATA.005");
    vx::FreeSong();
  });
  if (code != 0 || !machine.host_reports().empty()) __builtin_trap();
  return 0;
}
