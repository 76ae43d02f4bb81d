// The player's records and its program-wide state, held in one place so that one assignment
// puts the player back as the program is loaded.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/interrupts.h"

namespace vx {

// A value that the main program and the timer interrupt share. Unlike a plain atomic it can be
// assigned whole, so that the state reset can put it back.
template <typename T>
class SharedValue : public std::atomic<T> {
 public:
  constexpr SharedValue(T value = T{}) noexcept : std::atomic<T>(value) {}
  SharedValue(const SharedValue& other) noexcept : std::atomic<T>(other.load()) {}
  SharedValue& operator=(const SharedValue& other) noexcept {
    this->store(other.load());
    return *this;
  }
  using std::atomic<T>::operator=;
};

// How an entry marks a value it does not give.
constexpr uint8_t NoValue = 255;  // note, instrument, volume, command
constexpr uint16_t NoPeriod = 0xFFFF;

struct ChannelState {
  int8_t volume;
  uint8_t note;
  uint8_t instrument;
  uint32_t rate;
  uint8_t effect_flags;
  int16_t slide_step;
  uint16_t slide_limit;
  uint16_t period;
  int8_t volume_step;
  uint8_t event_tick;
  uint8_t event_counter;
  uint8_t event_kind;
  uint8_t arpeggio_index;
  uint16_t arpeggio_periods[3];
  uint8_t vibrato_y;
  uint8_t vibrato_x;
  uint8_t vibrato_position;
  // What a delayed start plays when it fires: the note (with its period), the instrument and
  // the volume that its row named, or NoValue / NoPeriod. The channel keeps its own until then.
  uint8_t pending_note = NoValue;
  uint16_t pending_period = NoPeriod;
  uint8_t pending_instrument = NoValue;
  uint16_t pending_volume = NoValue;
};

struct PatternRows {
  const uint8_t* rows = nullptr;  // empty when none
  uint16_t length = 0;            // bytes of row data; the decoder never reads past them
};

struct PlayerState {
  // The tick clock.
  uint16_t Tempo = 125;
  uint16_t Speed = 6;
  uint16_t TickCounter = 0;
  SharedValue<uint8_t> PlayingFlag{0};
  SharedValue<uint8_t> BusyFlag{0};
  SharedValue<uint32_t> ClockIncrement{65536};
  uint32_t ClockAccumulator = 65536;
  platform::InterruptHandler SavedTimerVector = nullptr;

  // The row decoder: the channels and the play position.
  ChannelState Channels[33] = {};
  const uint8_t* RowCursor = nullptr;
  const uint8_t* RowEnd = nullptr;
  uint16_t Row = 0;
  uint16_t Position = 0;
  uint16_t PatternDelay = 0;
  uint16_t ChannelBound = 32;
  // The row values, set afresh at the start of every row.
  bool BreakFlag = false;
  uint8_t BreakRow = 0;
  bool JumpFlag = false;
  uint8_t JumpTarget = 0;

  // The per-tick effects: one cycle of a sine as the program is loaded with it; InitPlayer
  // scales it to -7..7.
  int32_t VibratoTable[64] = {
      0,    24,   49,   74,   97,   120,  141,  161,  180,  197,  212,  224,  235,  244,  250,  253,
      255,  253,  250,  244,  235,  224,  212,  197,  180,  161,  141,  120,  97,   74,   49,   24,
      0,    -24,  -49,  -74,  -97,  -120, -141, -161, -180, -197, -212, -224, -235, -244, -250, -253,
      -255, -253, -250, -244, -235, -224, -212, -197, -180, -161, -141, -120, -97,  -74,  -49,  -24,
  };

  // Player control: where each pattern's rows begin.
  PatternRows PatternRowTable[256] = {};
};

extern PlayerState Player;

// The player as the program is loaded, before InitPlayer.
void ResetPlayerState();

}  // namespace vx
