// The row decoder: packed rows, the sixteen row commands, the channel states and the play
// position.
#pragma once
#include <cstdint>

#include "player/player_state.h"

namespace vx {

// The flag byte of an entry: its channel, and which parts follow it.
constexpr uint8_t EntryChannelMask = 0x1F;
constexpr uint8_t EntryHasNote = 0x20;  // note and instrument
constexpr uint8_t EntryHasVolume = 0x40;
constexpr uint8_t EntryHasCommand = 0x80;  // command and parameter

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

inline ChannelState (&Channels)[33] = Player.Channels;
extern const uint16_t PeriodTable[97];

// The play position. The row cursor runs up to RowEnd, the end of its pattern's row data;
// it is empty (nullptr) when no pattern plays.
inline const uint8_t*& RowCursor = Player.RowCursor;
inline const uint8_t*& RowEnd = Player.RowEnd;
inline uint16_t& Row = Player.Row;
inline uint16_t& Position = Player.Position;
inline uint16_t& PatternDelay = Player.PatternDelay;
// Highest channel number that the per-channel loops process; set through SetLastChannel.
inline uint16_t& ChannelBound = Player.ChannelBound;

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
