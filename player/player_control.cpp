// The main program's controls of the player that runs in the timer interrupt.
#include "player/player_control.h"

#include "platform/interrupts.h"
#include "player/row_decoder.h"
#include "player/tick_clock.h"
#include "player/tick_effects.h"
#include "song/song_store.h"
#include "sound/gf1_driver.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

namespace {

// A tick in progress finishes before the main program touches the position state.
void WaitWhileBusy() {
  while (BusyFlag.load() != 0) {
  }
}

}  // namespace

void InitPlayer() {
  for (PatternRows& entry : PatternRowTable) entry = PatternRows{};
  for (ChannelState& s : Channels) s = ChannelState{};
  for (int32_t& v : VibratoTable) v /= 32;
}

void StartSong(uint16_t position, uint16_t row) {
  PlayingFlag.store(0);
  WaitWhileBusy();
  Position = position;
  Row = 0;
  if (CurrentOrderList == nullptr) {
    RowCursor = nullptr;
    RowEnd = nullptr;
  } else {
    // Positions past the list count as its end marker.
    if (Position > 255 || CurrentOrderList->entries[Position] == 255) Position = 0;
    SetRowCursorToPattern(Position);
    if (row != 0) SkipRows(row);
  }
  PlayingFlag.store(1);
}

void StopSong() {
  WaitWhileBusy();
  PlayingFlag.store(0);
  // Where ticks run on another processor, one may have begun just before the flag fell.
  WaitWhileBusy();
  const uint16_t last = LastChannel();
  for (uint16_t c = 0; c <= last; ++c) {
    SelectVoice(c);
    StopVoice();
  }
}

void RegisterPatternRows(uint8_t n, const uint8_t* rows, uint16_t length) {
  platform::InterruptsDisabled guard;
  WaitWhileBusy();
  PatternRowTable[n] = PatternRows{rows, length};
  if (PlayingFlag.load() == 1 && CurrentOrderList != nullptr && Position <= 255 &&
      CurrentOrderList->entries[Position] == n)
    StartSong(Position, Row);
}

void ForgetPatternRows(uint8_t n) {
  platform::InterruptsDisabled guard;
  WaitWhileBusy();
  PatternRowTable[n] = PatternRows{};
}

}  // namespace vx
