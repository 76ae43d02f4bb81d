// The per-tick effects between two rows: slides, volume slides, timed events, vibrato and
// arpeggio.
#pragma once
#include <cstdint>

namespace vx {

// One cycle of a sine in 64 steps; InitPlayer scales it to -7..7.
extern int32_t VibratoTable[64];

void RunTickEffects();

}  // namespace vx
