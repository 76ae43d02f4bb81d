// The per-tick effects between two rows: slides, volume slides, timed events, vibrato and
// arpeggio.
#include "player/tick_effects.h"

#include "player/row_decoder.h"
#include "song/song_store.h"
#include "sound/gf1_driver.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

namespace {

void SendPeriod(const ChannelState& s, uint16_t period) {
  if (period != 0) SetVoiceFrequency(FrequencyOf(s.rate, period));
}

// Restarts the channel's note; an instrument the song no longer holds starts nothing.
void Restart(const ChannelState& s) {
  if (s.period == 0 || InstrumentTable[s.instrument].record == nullptr) return;
  StartVoice(s.instrument, FrequencyOf(s.rate, s.period), static_cast<uint8_t>(s.volume), 0);
}

// A delayed start plays what its row named; the channel takes it only now.
void TakePending(ChannelState& s) {
  if (s.pending_note != NoValue) s.note = s.pending_note;
  if (s.pending_period != NoPeriod) s.period = s.pending_period;
  if (s.pending_instrument != NoValue) s.instrument = s.pending_instrument;
  if (s.pending_volume != NoValue) s.volume = static_cast<int8_t>(s.pending_volume);
}

void Slide(ChannelState& s) {
  s.period = static_cast<uint16_t>(s.period + s.slide_step);
  const bool past = s.slide_step < 0 ? static_cast<int16_t>(s.period) < static_cast<int32_t>(s.slide_limit)
                                     : s.period > s.slide_limit;
  if (past) {
    s.period = s.slide_limit;
    s.effect_flags &= static_cast<uint8_t>(~EffectSlide);
  }
  SendPeriod(s, s.period);
}

void VolumeSlide(ChannelState& s) {
  int v = s.volume + s.volume_step;
  if (v < 0) v = 0;
  if (v > 64) v = 64;
  s.volume = static_cast<int8_t>(v);
  SetVoiceVolume(static_cast<uint8_t>(v));
}

void TimedEvent(ChannelState& s) {
  ++s.event_counter;
  if (s.event_counter < s.event_tick) return;
  switch (s.event_kind) {
    case EventRetrigger:
      s.event_counter = 0;
      Restart(s);
      break;
    case EventCut:
      s.effect_flags &= static_cast<uint8_t>(~EffectTimedEvent);
      StopVoice();
      break;
    case EventDelayedStart:
      s.effect_flags &= static_cast<uint8_t>(~EffectTimedEvent);
      TakePending(s);
      Restart(s);
      break;
    default: break;
  }
}

// The high nibble of the vibrato parameter is the speed, the low nibble the depth.
void Vibrato(ChannelState& s) {
  const int32_t depth = s.vibrato_y;
  const int32_t offset = ((depth + 1) * VibratoTable[s.vibrato_position & 63]) / 16;
  uint16_t v = static_cast<uint16_t>(s.period + offset);
  if (v > HighestPeriod) v = HighestPeriod;
  if (v < LowestPeriod) v = LowestPeriod;
  SetVoiceFrequency(FrequencyOf(s.rate, v));
  s.vibrato_position = static_cast<uint8_t>((s.vibrato_position + s.vibrato_x) % 64);
}

void Arpeggio(ChannelState& s) {
  if (++s.arpeggio_index >= 3) s.arpeggio_index = 0;
  s.period = s.arpeggio_periods[s.arpeggio_index];
  SendPeriod(s, s.period);
}

}  // namespace

void RunTickEffects() {
  const uint16_t last = LastChannel();
  for (uint16_t c = 0; c <= last; ++c) {
    ChannelState& s = Channels[c];
    if (s.effect_flags == 0) continue;
    SelectVoice(c);
    if (s.effect_flags & EffectSlide) Slide(s);
    if (s.effect_flags & EffectVolumeSlide) VolumeSlide(s);
    if (s.effect_flags & EffectTimedEvent) TimedEvent(s);
    if (s.effect_flags & EffectVibrato) Vibrato(s);
    if (s.effect_flags & EffectArpeggio) Arpeggio(s);
  }
}

}  // namespace vx
