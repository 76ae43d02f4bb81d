// Loads arbitrary bytes as a song file on a fresh machine: the loader either loads the file or
// refuses it whole, never reads or writes outside a buffer, and the store releases all it took.
#include "song/song_loader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/machine.h"
#include "platform/dos.h"
#include "player/player_control.h"
#include "shell/program_state.h"
#include "song/song_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::MachineConfig config;
  config.files["DATA.005"] = std::make_shared<const pc::FileBytes>(data, data + size);
  pc::Machine machine(config);
  pc::MachineScope scope(machine);
  vx::ResetProgramState();
  const uint32_t free_at_start = platform::MemoryFree();
  vx::InitSongStore();

  vx::LoadSong("DATA.005");
  const bool refused = !machine.host_reports().empty();
  if (refused && (vx::CurrentHeader || vx::CurrentOrderList || vx::PatternTable[0].block)) __builtin_trap();
  if (!refused && (!vx::CurrentHeader || !vx::CurrentOrderList || !vx::PatternTable[0].block)) __builtin_trap();

  vx::FreeSong();
  if (platform::MemoryFree() != free_at_start) __builtin_trap();
  for (const auto& entry : vx::PatternRowTable) {
    if (entry.rows) __builtin_trap();
  }
  return 0;
}
