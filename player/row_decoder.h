// The row decoder: packed rows, the sixteen row commands, the channel states and the play
// position.
#pragma once
#include <cstdint>

namespace vx {

// Effect flags of a channel, cleared at every row tick.
constexpr uint8_t EffectSlide = 0x01;
constexpr uint8_t EffectVolumeSlide = 0x02;
constexpr uint8_t EffectVibrato = 0x04;
constexpr uint8_t EffectTimedEvent = 0x10;
constexpr uint8_t EffectArpeggio = 0x20;

constexpr uint8_t EventRetrigger = 1;
constexpr uint8_t EventCut = 2;
constexpr uint8_t EventDelayedStart = 3;

constexpr uint16_t HighestPeriod = 6848;
constexpr uint16_t LowestPeriod = 28;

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
};

extern ChannelState Channels[33];
extern const uint16_t PeriodTable[97];

// The play position. The row cursor runs up to RowEnd, the end of its pattern's row data;
// it is empty (nullptr) when no pattern plays.
extern const uint8_t* RowCursor;
extern const uint8_t* RowEnd;
extern uint16_t Row;
extern uint16_t Position;
extern uint16_t PatternDelay;
// Highest channel number that the per-channel loops process; set through SetLastChannel.
extern uint16_t ChannelBound;

void DecodeRow();
void SkipRows(uint16_t n);

// The channel bound as the loops use it: never above channel 32.
uint16_t LastChannel();
// Hz handed to the card for a period at a C-2 rate; 0 for period 0, at most 65535.
uint16_t FrequencyOf(uint32_t rate, uint16_t period);
// The row cursor at the pattern of order position `position` (empty for an end marker, a
// pattern without rows or no order list).
void SetRowCursorToPattern(uint16_t position);

}  // namespace vx
