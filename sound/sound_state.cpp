// The sound device's program-wide state.
#include "sound/sound_state.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

SoundState Sound;

void ResetSoundState() { Sound = SoundState{}; }

}  // namespace vx
