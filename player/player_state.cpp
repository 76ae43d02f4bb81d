// The player's program-wide state.
#include "player/player_state.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

PlayerState Player;

void ResetPlayerState() { Player = PlayerState{}; }

}  // namespace vx
