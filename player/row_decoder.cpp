// The row decoder: packed rows, the sixteen row commands, the channel states and the play
// position.
#include "player/row_decoder.h"

#include "player/player_control.h"
#include "player/tick_clock.h"
#include "song/song_store.h"
#include "sound/gf1_driver.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

ChannelState Channels[33];

const uint16_t PeriodTable[97] = {
    0,    6848, 6464, 6096, 5760, 5424, 5120, 4832, 4560, 4304, 4064, 3840, 3624, 3424, 3232, 3048, 2880,
    2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812, 1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076,
    1016, 960,  906,  856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480,  453,  428,  404,
    381,  360,  339,  320,  302,  285,  269,  254,  240,  226,  214,  202,  190,  180,  170,  160,  151,
    143,  135,  127,  120,  113,  107,  101,  95,   90,   85,   80,   76,   72,   68,   64,   60,   56,
    54,   50,   47,   45,   43,   40,   38,   36,   34,   32,   30,   28,
};

const uint8_t* RowCursor = nullptr;
const uint8_t* RowEnd = nullptr;
uint16_t Row = 0;
uint16_t Position = 0;
uint16_t PatternDelay = 0;
uint16_t ChannelBound = 32;

namespace {

constexpr uint8_t kNone = 255;
constexpr uint16_t kNoPeriod = 0xFFFF;
constexpr uint16_t kNoVolume = 255;
constexpr uint8_t kHighestNote = 96;
constexpr uint8_t kLoudest = 64;

// What one entry of a row names, reset for every entry.
struct Entry {
  uint8_t note = kNone;
  uint16_t new_period = kNoPeriod;
  uint8_t instrument = kNone;
  uint16_t new_volume = kNoVolume;
  uint8_t command = kNone;
  uint8_t parameter = 0;
  bool trigger = false;
  uint16_t sample_offset = 0;
  bool note_delay = false;
};

// Row values, reset for every row.
bool break_flag = false;
uint8_t break_row = 0;
bool jump_flag = false;
uint8_t jump_target = 0;

uint16_t Loudness(unsigned volume) { return volume > kLoudest ? kLoudest : static_cast<uint16_t>(volume); }

const InstrumentRecord* Record(uint8_t instrument) { return InstrumentTable[instrument].record; }

// The next byte of row data; false once the pattern's data is used up.
bool ReadRowByte(uint8_t& value) {
  if (RowCursor == nullptr || RowCursor >= RowEnd) return false;
  value = *RowCursor++;
  return true;
}

void RunCommand(Entry& e, ChannelState& s) {
  const uint8_t p = e.parameter;
  const uint8_t x = p >> 4;
  const uint8_t y = p & 0x0F;
  switch (e.command) {
    case 0: {  // arpeggio
      const uint8_t base = e.note != kNone ? e.note : s.note;
      // An offset that reaches past the table plays the base note instead.
      const uint8_t up_y = base + y <= kHighestNote ? static_cast<uint8_t>(base + y) : base;
      const uint8_t up_x = base + x <= kHighestNote ? static_cast<uint8_t>(base + x) : base;
      s.arpeggio_periods[0] = PeriodTable[base];
      s.arpeggio_periods[1] = PeriodTable[up_y];
      s.arpeggio_periods[2] = PeriodTable[up_x];
      s.effect_flags |= EffectArpeggio;
      break;
    }
    case 1:  // slide up
      s.effect_flags |= EffectSlide;
      s.slide_step =
          p != 0 ? static_cast<int16_t>(-p) : static_cast<int16_t>(-(s.slide_step < 0 ? -s.slide_step : s.slide_step));
      s.slide_limit = LowestPeriod;
      break;
    case 2:  // slide down
      s.effect_flags |= EffectSlide;
      s.slide_step =
          p != 0 ? static_cast<int16_t>(p) : static_cast<int16_t>(s.slide_step < 0 ? -s.slide_step : s.slide_step);
      s.slide_limit = HighestPeriod;
      break;
    case 3:  // slide to note
      s.effect_flags |= EffectSlide;
      if (e.note != kNone) s.slide_limit = PeriodTable[e.note];
      if (p != 0 && p != 255)
        s.slide_step = p;
      else
        s.slide_step = static_cast<int16_t>(s.slide_step < 0 ? -s.slide_step : s.slide_step);
      e.note = kNone;
      if (s.slide_limit < s.period) s.slide_step = static_cast<int16_t>(-s.slide_step);
      break;
    case 4:  // vibrato
      if (p != 0) {
        s.vibrato_y = y;
        s.vibrato_x = x;
      }
      s.effect_flags |= EffectVibrato;
      break;
    case 5:  // slide to note continued, with volume slide
      s.effect_flags |= EffectSlide | EffectVolumeSlide;
      s.volume_step = x != 0 ? static_cast<int8_t>(x) : static_cast<int8_t>(-y);
      break;
    case 6:  // vibrato continued, with volume slide
      s.effect_flags |= EffectVolumeSlide | EffectVibrato;
      s.volume_step = x != 0 ? static_cast<int8_t>(x) : static_cast<int8_t>(-y);
      break;
    case 9: e.sample_offset = static_cast<uint16_t>(p * 256); break;
    case 10:  // volume slide; a zero parameter keeps the last step
      s.effect_flags |= EffectVolumeSlide;
      if (x != 0)
        s.volume_step = static_cast<int8_t>(x);
      else if (y != 0)
        s.volume_step = static_cast<int8_t>(-y);
      break;
    case 11:
      jump_flag = true;
      jump_target = p;
      break;
    case 12: e.new_volume = Loudness(p); break;
    case 13:
      break_flag = true;
      break_row = p > 63 ? 63 : p;
      break;
    case 14:
      switch (x) {
        case 1: {
          const uint16_t from = e.new_period != kNoPeriod ? e.new_period : s.period;
          const uint16_t v = static_cast<uint16_t>(from - y);
          e.new_period = v < LowestPeriod ? LowestPeriod : v;
          break;
        }
        case 2: {
          const uint16_t from = e.new_period != kNoPeriod ? e.new_period : s.period;
          const uint16_t v = static_cast<uint16_t>(from + y);
          e.new_period = v > HighestPeriod ? HighestPeriod : v;
          break;
        }
        case 9:
        case 12:
        case 13:
          s.effect_flags |= EffectTimedEvent;
          s.event_tick = y;
          s.event_counter = 0;
          s.event_kind = x == 9 ? EventRetrigger : (x == 12 ? EventCut : EventDelayedStart);
          if (x == 13) e.note_delay = true;
          break;
        case 10: {
          const int from = e.new_volume != kNoVolume ? e.new_volume : s.volume;
          e.new_volume = Loudness(static_cast<unsigned>(from + y));
          break;
        }
        case 11: {
          const int from = e.new_volume != kNoVolume ? e.new_volume : s.volume;
          e.new_volume = from - y < 0 ? 0 : static_cast<uint16_t>(from - y);
          break;
        }
        case 14: PatternDelay = y; break;
        default: break;
      }
      break;
    case 15:
      if (p < 32)
        Speed = p;
      else
        SetTempo(p);
      break;
    default: break;
  }
}

void ApplyEntry(Entry& e, ChannelState& s) {
  if (e.note_delay) {
    // The delayed start plays what this row names, so it is kept for the event.
    if (e.note != kNone) {
      s.note = e.note;
      s.period = e.new_period;
    }
    if (e.instrument != kNone) s.instrument = e.instrument;
    if (e.new_volume != kNoVolume) s.volume = static_cast<int8_t>(e.new_volume);
    return;
  }
  if (e.trigger) {
    const uint8_t instrument = e.instrument != kNone ? e.instrument : s.instrument;
    const uint16_t volume = e.new_volume != kNoVolume ? e.new_volume : static_cast<uint16_t>(s.volume);
    uint8_t note = e.note;
    if (note == kNone) {
      note = s.note;
      e.new_period = s.period;
    }
    if (PeriodTable[note] == 0) return;
    const InstrumentRecord* record = Record(instrument);
    if (record == nullptr) return;
    if (e.new_period != 0)
      StartVoice(instrument, FrequencyOf(s.rate, e.new_period), static_cast<uint8_t>(volume), e.sample_offset);
    s.volume = static_cast<int8_t>(volume);
    s.instrument = instrument;
    s.rate = record->c2_rate;
    s.note = note;
    s.period = e.new_period;
    return;
  }
  if (e.new_period != kNoPeriod) {
    if (e.new_period != 0) SetVoiceFrequency(FrequencyOf(s.rate, e.new_period));
    s.period = e.new_period;
  }
  if (e.new_volume != kNoVolume) {
    SetVoiceVolume(static_cast<uint8_t>(e.new_volume));
    s.volume = static_cast<int8_t>(e.new_volume);
  }
}

// Reads and applies one entry; false when the row data ended inside it.
bool DecodeEntry(uint8_t flag) {
  const uint8_t channel = flag & 0x1F;
  uint8_t note = 0, instrument = 0, volume = kNone, command = kNone, parameter = 0;
  if (flag & 0x20)
    if (!ReadRowByte(note) || !ReadRowByte(instrument)) return false;
  if (flag & 0x40)
    if (!ReadRowByte(volume)) return false;
  if (flag & 0x80)
    if (!ReadRowByte(command) || !ReadRowByte(parameter)) return false;
  if (channel > LastChannel()) return true;

  ChannelState& s = Channels[channel];
  Entry e;
  SelectVoice(channel);
  if (flag & 0x20) {
    if (note != 0 && note <= kHighestNote) {
      e.note = note;
      e.trigger = true;
      e.new_period = PeriodTable[note];
    }
    if (instrument != 0) {
      e.instrument = instrument;
      if (instrument != s.instrument) e.trigger = true;
      if (const InstrumentRecord* record = Record(instrument)) {
        s.rate = record->c2_rate;
        e.new_volume = Loudness(record->default_volume);
      }
    }
  }
  if ((flag & 0x40) && volume != kNone) e.new_volume = Loudness(volume);
  if (flag & 0x80) {
    e.command = command;
    e.parameter = parameter;
    RunCommand(e, s);
  }
  ApplyEntry(e, s);
  return true;
}

void NextPosition() { Position = Position >= 255 ? 0 : static_cast<uint16_t>(Position + 1); }

// The pattern at the position; an end marker or a pattern without rows goes back to 0.
void SelectPatternAtPosition() {
  SetRowCursorToPattern(Position);
  if (RowCursor == nullptr) {
    Position = 0;
    SetRowCursorToPattern(0);
  }
}

}  // namespace

uint16_t LastChannel() { return ChannelBound > 32 ? 32 : ChannelBound; }

uint16_t FrequencyOf(uint32_t rate, uint16_t period) {
  if (period == 0) return 0;
  const uint32_t hz = (rate * 428u) / period;
  return hz > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(hz);
}

void SetRowCursorToPattern(uint16_t position) {
  RowCursor = nullptr;
  RowEnd = nullptr;
  if (CurrentOrderList == nullptr || position > 255) return;
  const uint8_t pattern = CurrentOrderList->entries[position];
  if (pattern == 255 || PatternRowTable[pattern].rows == nullptr) return;
  RowCursor = PatternRowTable[pattern].rows;
  RowEnd = RowCursor + PatternRowTable[pattern].length;
}

void DecodeRow() {
  const uint16_t last = LastChannel();
  for (uint16_t c = 0; c <= last; ++c) Channels[c].effect_flags = 0;
  if (PatternDelay > 0) {
    --PatternDelay;
    return;
  }
  if (RowCursor == nullptr) return;
  break_flag = false;
  jump_flag = false;
  break_row = 0;

  bool cut_short = false;
  for (;;) {
    uint8_t flag = 0;
    if (!ReadRowByte(flag) || (flag != 0 && !DecodeEntry(flag))) {
      cut_short = true;
      break;
    }
    if (flag == 0) break;
  }

  ++Row;
  if (jump_flag) {
    Row = 0;
    Position = jump_target;
    SelectPatternAtPosition();
    break_flag = false;
    cut_short = false;
  }
  if (Row >= 64 || break_flag || cut_short) {
    Row = 0;
    NextPosition();
    SelectPatternAtPosition();
    if (break_flag) SkipRows(break_row);
  }
}

void SkipRows(uint16_t n) {
  while (n != 0) {
    uint8_t flag = 0;
    if (!ReadRowByte(flag)) return;
    if (flag == 0) {
      --n;
      ++Row;
      if (Row == 63) n = 0;
    }
    int skip = ((flag & 0x20) ? 2 : 0) + ((flag & 0x40) ? 1 : 0) + ((flag & 0x80) ? 2 : 0);
    uint8_t ignored = 0;
    while (skip-- > 0)
      if (!ReadRowByte(ignored)) return;
  }
}

}  // namespace vx
