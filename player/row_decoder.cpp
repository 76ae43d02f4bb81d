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

const uint16_t PeriodTable[97] = {
    0,    6848, 6464, 6096, 5760, 5424, 5120, 4832, 4560, 4304, 4064, 3840, 3624, 3424, 3232, 3048, 2880,
    2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812, 1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076,
    1016, 960,  906,  856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480,  453,  428,  404,
    381,  360,  339,  320,  302,  285,  269,  254,  240,  226,  214,  202,  190,  180,  170,  160,  151,
    143,  135,  127,  120,  113,  107,  101,  95,   90,   85,   80,   76,   72,   68,   64,   60,   56,
    54,   50,   47,   45,   43,   40,   38,   36,   34,   32,   30,   28,
};

namespace {

constexpr uint16_t kNoVolume = NoValue;
constexpr uint8_t kHighestNote = 96;
constexpr uint8_t kLoudest = 64;
constexpr uint8_t kLastBreakRow = 63;
constexpr uint8_t kFirstTempo = 32;  // command 15: below it a speed, from it a tempo

// What one entry of a row names, reset for every entry.
struct Entry {
  uint8_t note = NoValue;
  uint16_t new_period = NoPeriod;
  uint8_t instrument = NoValue;
  uint16_t new_volume = kNoVolume;
  uint8_t command = NoValue;
  uint8_t parameter = 0;
  bool trigger = false;
  uint16_t sample_offset = 0;
  bool note_delay = false;
};

// A command's parameter p with its high nibble x and its low nibble y.
struct Parameter {
  explicit Parameter(uint8_t value) : p(value), x(value >> 4), y(value & 0x0F) {}
  uint8_t p;
  uint8_t x;
  uint8_t y;
};

uint16_t Loudness(unsigned volume) { return volume > kLoudest ? kLoudest : static_cast<uint16_t>(volume); }

const InstrumentRecord* Record(uint8_t instrument) { return InstrumentTable[instrument].record; }

// An instrument without a record has no rate: a voice started on it does not move, and so
// stays silent.
uint32_t RateOf(uint8_t instrument) {
  const InstrumentRecord* record = Record(instrument);
  return record != nullptr ? record->c2_rate : 0;
}

int16_t Magnitude(int16_t step) { return static_cast<int16_t>(step < 0 ? -step : step); }

// Commands 5, 6: x slides the volume up, otherwise y slides it down.
int8_t VolumeStepOf(Parameter a) { return a.x != 0 ? static_cast<int8_t>(a.x) : static_cast<int8_t>(-a.y); }

// The next byte of row data; false once the pattern's data is used up.
bool ReadRowByte(uint8_t& value) {
  if (RowCursor == nullptr || RowCursor >= RowEnd) return false;
  value = *RowCursor++;
  return true;
}

// ---- The row commands, at the row tick ----

// 0: every parameter, 0 included. An offset that reaches past the table plays the base note.
void Arpeggio(Entry& e, ChannelState& s, Parameter a) {
  const uint8_t base = e.note != NoValue ? e.note : s.note;
  const uint8_t up_y = base + a.y <= kHighestNote ? static_cast<uint8_t>(base + a.y) : base;
  const uint8_t up_x = base + a.x <= kHighestNote ? static_cast<uint8_t>(base + a.x) : base;
  s.arpeggio_periods[0] = PeriodTable[base];
  s.arpeggio_periods[1] = PeriodTable[up_y];
  s.arpeggio_periods[2] = PeriodTable[up_x];
  s.effect_flags |= EffectArpeggio;
}

// 1: a zero parameter keeps the last step's size.
void SlideUp(ChannelState& s, Parameter a) {
  s.effect_flags |= EffectSlide;
  s.slide_step = static_cast<int16_t>(-(a.p != 0 ? a.p : Magnitude(s.slide_step)));
  s.slide_limit = LowestPeriod;
}

// 2: a zero parameter keeps the last step's size.
void SlideDown(ChannelState& s, Parameter a) {
  s.effect_flags |= EffectSlide;
  s.slide_step = a.p != 0 ? static_cast<int16_t>(a.p) : Magnitude(s.slide_step);
  s.slide_limit = HighestPeriod;
}

// 3: the entry's note becomes the target instead of being played; without a note the target
// stays where the last slide put it.
void SlideToNote(Entry& e, ChannelState& s, Parameter a) {
  s.effect_flags |= EffectSlide;
  if (e.note != NoValue) s.slide_limit = PeriodTable[e.note];
  s.slide_step = a.p != 0 && a.p != 255 ? static_cast<int16_t>(a.p) : Magnitude(s.slide_step);
  e.note = NoValue;
  if (s.slide_limit < s.period) s.slide_step = static_cast<int16_t>(-s.slide_step);
}

// 4: a zero parameter keeps the last speed and depth; the position runs on.
void Vibrato(ChannelState& s, Parameter a) {
  if (a.p != 0) {
    s.vibrato_y = a.y;
    s.vibrato_x = a.x;
  }
  s.effect_flags |= EffectVibrato;
}

// 5: the slide to note goes on with its step and target.
void SlideToNoteAndVolumeSlide(ChannelState& s, Parameter a) {
  s.effect_flags |= EffectSlide | EffectVolumeSlide;
  s.volume_step = VolumeStepOf(a);
}

// 6: the vibrato goes on with its speed and depth.
void VibratoAndVolumeSlide(ChannelState& s, Parameter a) {
  s.effect_flags |= EffectVolumeSlide | EffectVibrato;
  s.volume_step = VolumeStepOf(a);
}

// 9: used if this entry starts the voice.
void SampleOffset(Entry& e, Parameter a) { e.sample_offset = static_cast<uint16_t>(a.p * 256); }

// 10: a zero parameter keeps the last step.
void VolumeSlide(ChannelState& s, Parameter a) {
  s.effect_flags |= EffectVolumeSlide;
  if (a.x != 0)
    s.volume_step = static_cast<int8_t>(a.x);
  else if (a.y != 0)
    s.volume_step = static_cast<int8_t>(-a.y);
}

// 11
void PositionJump(Parameter a) {
  Player.JumpFlag = true;
  Player.JumpTarget = a.p;
}

// 12: 255 is no volume, as in the volume column: the entry then sets none.
void SetVolume(Entry& e, Parameter a) { e.new_volume = a.p == NoValue ? kNoVolume : Loudness(a.p); }

// 13: the parameter counts rows directly (22 is row 22).
void PatternBreak(Parameter a) {
  Player.BreakFlag = true;
  Player.BreakRow = a.p > kLastBreakRow ? kLastBreakRow : a.p;
}

// 15
void SpeedOrTempo(Parameter a) {
  if (a.p < kFirstTempo)
    Speed = a.p;
  else
    SetTempo(a.p);
}

// 14 with x = 1, 2: one step of the period at once, within the period bounds.
void FineSlideUp(Entry& e, const ChannelState& s, Parameter a) {
  const uint16_t from = e.new_period != NoPeriod ? e.new_period : s.period;
  const uint16_t v = static_cast<uint16_t>(from - a.y);
  e.new_period = v < LowestPeriod ? LowestPeriod : v;
}

void FineSlideDown(Entry& e, const ChannelState& s, Parameter a) {
  const uint16_t from = e.new_period != NoPeriod ? e.new_period : s.period;
  const uint16_t v = static_cast<uint16_t>(from + a.y);
  e.new_period = v > HighestPeriod ? HighestPeriod : v;
}

// 14 with x = 10, 11: one step of the volume at once, within 0..64.
void FineVolumeUp(Entry& e, const ChannelState& s, Parameter a) {
  const int from = e.new_volume != kNoVolume ? e.new_volume : s.volume;
  e.new_volume = Loudness(static_cast<unsigned>(from + a.y));
}

void FineVolumeDown(Entry& e, const ChannelState& s, Parameter a) {
  const int from = e.new_volume != kNoVolume ? e.new_volume : s.volume;
  e.new_volume = from - a.y < 0 ? 0 : static_cast<uint16_t>(from - a.y);
}

// 14 with x = 9, 12, 13: an event on the y-th effects tick after the row.
void TimedEvent(ChannelState& s, Parameter a, uint8_t kind) {
  s.effect_flags |= EffectTimedEvent;
  s.event_tick = a.y;
  s.event_counter = 0;
  s.event_kind = kind;
}

void DelayedStart(Entry& e, ChannelState& s, Parameter a) {
  e.note_delay = true;
  TimedEvent(s, a, EventDelayedStart);
}

// 14 with x = 14: the next y row ticks read no row.
void SetPatternDelay(Parameter a) { PatternDelay = a.y; }

// 14: the sub-command x with argument y; 0, 3..8 and 15 have no effect.
void Extended(Entry& e, ChannelState& s, Parameter a) {
  switch (a.x) {
    case 1: FineSlideUp(e, s, a); break;
    case 2: FineSlideDown(e, s, a); break;
    case 9: TimedEvent(s, a, EventRetrigger); break;
    case 10: FineVolumeUp(e, s, a); break;
    case 11: FineVolumeDown(e, s, a); break;
    case 12: TimedEvent(s, a, EventCut); break;
    case 13: DelayedStart(e, s, a); break;
    case 14: SetPatternDelay(a); break;
    default: break;
  }
}

// Commands 7 and 8 have no effect, nor has a number above 15.
void RunCommand(Entry& e, ChannelState& s) {
  const Parameter a(e.parameter);
  switch (e.command) {
    case 0: Arpeggio(e, s, a); break;
    case 1: SlideUp(s, a); break;
    case 2: SlideDown(s, a); break;
    case 3: SlideToNote(e, s, a); break;
    case 4: Vibrato(s, a); break;
    case 5: SlideToNoteAndVolumeSlide(s, a); break;
    case 6: VibratoAndVolumeSlide(s, a); break;
    case 9: SampleOffset(e, a); break;
    case 10: VolumeSlide(s, a); break;
    case 11: PositionJump(a); break;
    case 12: SetVolume(e, a); break;
    case 13: PatternBreak(a); break;
    case 14: Extended(e, s, a); break;
    case 15: SpeedOrTempo(a); break;
    default: break;
  }
}

// A delayed start keeps what its row names apart until it fires: if it never does (its tick
// lies beyond the row), the channel goes on as if the entry had not been there.
void KeepForDelayedStart(const Entry& e, ChannelState& s) {
  s.pending_note = e.note;
  s.pending_period = e.new_period;
  s.pending_instrument = e.instrument;
  s.pending_volume = e.new_volume;
}

// The voice restarts on the entry's (or the channel's) note, instrument and volume. An
// instrument without a record restarts it silent, and the channel takes it all the same.
void Trigger(Entry& e, ChannelState& s) {
  const uint8_t instrument = e.instrument != NoValue ? e.instrument : s.instrument;
  const uint16_t volume = e.new_volume != kNoVolume ? e.new_volume : static_cast<uint16_t>(s.volume);
  uint8_t note = e.note;
  if (note == NoValue) {
    note = s.note;
    e.new_period = s.period;
  }
  if (PeriodTable[note] == 0) return;
  if (e.new_period != 0)
    StartVoice(instrument, FrequencyOf(s.rate, e.new_period), static_cast<uint8_t>(volume), e.sample_offset);
  s.volume = static_cast<int8_t>(volume);
  s.instrument = instrument;
  s.rate = RateOf(instrument);
  s.note = note;
  s.period = e.new_period;
}

void ApplyEntry(Entry& e, ChannelState& s) {
  if (e.note_delay) {
    KeepForDelayedStart(e, s);
    return;
  }
  if (e.trigger) {
    Trigger(e, s);
    return;
  }
  if (e.new_period != NoPeriod) {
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
  const uint8_t channel = flag & EntryChannelMask;
  uint8_t note = 0, instrument = 0, volume = NoValue, command = NoValue, parameter = 0;
  if (flag & EntryHasNote)
    if (!ReadRowByte(note) || !ReadRowByte(instrument)) return false;
  if (flag & EntryHasVolume)
    if (!ReadRowByte(volume)) return false;
  if (flag & EntryHasCommand)
    if (!ReadRowByte(command) || !ReadRowByte(parameter)) return false;
  if (channel > LastChannel()) return true;

  ChannelState& s = Channels[channel];
  Entry e;
  SelectVoice(channel);
  if (flag & EntryHasNote) {
    if (note != 0 && note <= kHighestNote) {
      e.note = note;
      e.trigger = true;
      e.new_period = PeriodTable[note];
    }
    if (instrument != 0) {
      e.instrument = instrument;
      if (instrument != s.instrument) e.trigger = true;
      s.rate = RateOf(instrument);
      if (const InstrumentRecord* record = Record(instrument)) e.new_volume = Loudness(record->default_volume);
    }
  }
  if ((flag & EntryHasVolume) && volume != NoValue) e.new_volume = Loudness(volume);
  if (flag & EntryHasCommand) {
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
  Player.BreakFlag = false;
  Player.JumpFlag = false;
  Player.BreakRow = 0;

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
  if (Player.JumpFlag) {
    Row = 0;
    Position = Player.JumpTarget;
    SelectPatternAtPosition();
    Player.BreakFlag = false;
    cut_short = false;
  }
  if (Row >= 64 || Player.BreakFlag || cut_short) {
    Row = 0;
    NextPosition();
    SelectPatternAtPosition();
    if (Player.BreakFlag) SkipRows(Player.BreakRow);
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
    int skip = ((flag & EntryHasNote) ? 2 : 0) + ((flag & EntryHasVolume) ? 1 : 0) + ((flag & EntryHasCommand) ? 2 : 0);
    uint8_t ignored = 0;
    while (skip-- > 0)
      if (!ReadRowByte(ignored)) return;
  }
}

}  // namespace vx
