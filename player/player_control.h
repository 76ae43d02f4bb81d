// The main program's controls of the player that runs in the timer interrupt.
#pragma once
#include <cstdint>

#include "player/player_state.h"

namespace vx {

inline PatternRows (&PatternRowTable)[256] = Player.PatternRowTable;

void InitPlayer();
void StartSong(uint16_t position, uint16_t row);
void StopSong();
void RegisterPatternRows(uint8_t n, const uint8_t* rows, uint16_t length);
// The store released pattern n: the table entry is emptied so that it is never read again.
void ForgetPatternRows(uint8_t n);

}  // namespace vx
