// The per-tick effects between two rows: slides, volume slides, timed events, vibrato and
// arpeggio.
#pragma once
#include <cstdint>

namespace vx {

// One cycle of a sine in 64 steps; InitPlayer scales it to -7..7.
extern int32_t VibratoTable[64];
// The table as the program is loaded with it, before InitPlayer scales it.
extern const int32_t InitialVibratoTable[64];

void RunTickEffects();

}  // namespace vx
