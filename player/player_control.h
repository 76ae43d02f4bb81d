// The main program's controls of the player that runs in the timer interrupt.
#pragma once
#include <cstdint>

namespace vx {

struct PatternRows {
  const uint8_t* rows = nullptr;  // empty when none
  uint16_t length = 0;            // bytes of row data; the decoder never reads past them
};
extern PatternRows PatternRowTable[256];

void InitPlayer();
// Puts the player's static data back as the program is loaded with it (tables, tempo, speed,
// clock, play position): for a process that runs the program more than once.
void RestorePlayerStartState();
void StartSong(uint16_t position, uint16_t row);
void StopSong();
void RegisterPatternRows(uint8_t n, const uint8_t* rows, uint16_t length);
// The store released pattern n: the table entry is emptied so that it is never read again.
void ForgetPatternRows(uint8_t n);

}  // namespace vx
