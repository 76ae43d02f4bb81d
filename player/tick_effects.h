// The per-tick effects between two rows: slides, volume slides, timed events, vibrato and
// arpeggio.
#pragma once
#include <cstdint>

#include "player/player_state.h"

namespace vx {

// One cycle of a sine in 64 steps; InitPlayer scales it to -7..7.
inline int32_t (&VibratoTable)[64] = Player.VibratoTable;

void RunTickEffects();

}  // namespace vx
