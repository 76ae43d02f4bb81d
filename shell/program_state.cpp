// One reset for the whole program.
#include "shell/program_state.h"

#include "player/player_state.h"
#include "shell/shell_state.h"
#include "song/song_store.h"
#include "sound/sound_state.h"
#include "viewer/viewer_state.h"

// Last: the program reaches the machine only through the platform headers above.
#include "platform/seam_guard.h"

namespace vx {

void ResetProgramState() {
  ResetShellState();
  ResetViewerState();
  ResetSongStoreState();
  ResetPlayerState();
  ResetSoundState();
}

}  // namespace vx
