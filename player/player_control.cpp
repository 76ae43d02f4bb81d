// The main program's controls of the player that runs in the timer interrupt.
#include "player/player_control.h"

#include "platform/interrupts.h"
#include "platform/seam_guard.h"
#include "player/row_decoder.h"
#include "player/tick_clock.h"

namespace vx {

PatternRows PatternRowTable[256];

void RegisterPatternRows(uint8_t n, const uint8_t* rows, uint16_t length) {
  platform::InterruptsDisabled guard;
  while (BusyFlag.load() != 0) {
  }
  PatternRowTable[n] = PatternRows{rows, length};
}

void ForgetPatternRows(uint8_t n) {
  platform::InterruptsDisabled guard;
  while (BusyFlag.load() != 0) {
  }
  PatternRowTable[n] = PatternRows{};
}

}  // namespace vx
