// Module effects to row commands.
#include "tools/module_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tools {

namespace {

// The module library's effect numbers. Its public header leaves them out, but every loaded
// event carries them; they are stable across its 4.x releases.
enum Fx : uint8_t {
  // Every value here has its own case in ConvertEffect, and any other type number reaches that
  // switch's default branch.
  kArpeggio = 0x00,
  kPortaUp = 0x01,
  kPortaDown = 0x02,
  kTonePorta = 0x03,
  kVibrato = 0x04,
  kTonePortaVolSlide = 0x05,
  kVibratoVolSlide = 0x06,
  kTremolo = 0x07,
  kSetPan = 0x08,
  kOffset = 0x09,
  kVolSlide = 0x0A,
  kJump = 0x0B,
  kVolSet = 0x0C,
  kBreak = 0x0D,
  kExtended = 0x0E,
  kSpeed = 0x0F,
  kGlobalVol = 0x10,
  kGlobalVolSlide = 0x11,
  kKeyOff = 0x14,
  kEnvelopePos = 0x15,
  kPanSlide = 0x19,
  kMultiRetrig = 0x1B,
  kTremor = 0x1D,
  kExtraFinePorta = 0x21,
  kChannelVol = 0x80,
  kChannelVolSlide = 0x81,
  kChannelFineVolSlide = 0x82,
  kInstrumentFunction = 0x83,
  kFilterCutoff = 0x84,
  kFilterResonance = 0x85,
  kItTempo = 0x87,
  kItRowDelay = 0x88,
  kItPanSlide = 0x89,
  kPanbrello = 0x8A,
  kPanbrelloWave = 0x8B,
  kHighOffset = 0x8C,
  kSurround = 0x8D,
  kItBreak = 0x8E,
  kVolSlideUp = 0xA0,
  kVolSlideDown = 0xA1,
  kS3mSpeed = 0xA3,
  kVolSlide2 = 0xA4,
  kFineVolSlide = 0xA5,
  kFinetune = 0xA6,
  kS3mTempo = 0xAB,
  kFineVibrato = 0xAC,
  kFineVolUp = 0xAD,
  kFineVolDown = 0xAE,
  kFinePortaUp = 0xAF,
  kFinePortaDown = 0xB0,
  kPatternDelay = 0xB3,
  kS3mArpeggio = 0xB4,
  kPanSlideNoMemory = 0xB5,
  kVolColSlideUp = 0xC0,
  kVolColSlideDown = 0xC1,
  kVolColFineUp = 0xC2,
  kVolColFineDown = 0xC3,
};

constexpr int kLowestTempo = 46;  // the player raises tempos 32..45 to this
// A command 15 parameter below 32 sets the speed, so 31 is the highest speed that can be written.
constexpr int kHighestSpeed = 31;

// A plain row command with the given number and parameter; its flags and target keep their
// defaults.
SongCommand Command(uint8_t command, uint8_t parameter) {
  SongCommand c;
  c.kind = SongCommand::kCommand;
  c.command = command;
  c.parameter = parameter;
  return c;
}

// Command 14 with x in the high nibble and only y's low nibble below it: Sub(12, 3) gives
// parameter 0xC3.
SongCommand Sub(uint8_t x, uint8_t y) { return Command(14, static_cast<uint8_t>(x << 4 | (y & 0x0F))); }

// The default SongCommand, returned wherever an effect writes nothing.
SongCommand Nothing() { return SongCommand{}; }

// Counts one more of this kind in `losses` and writes nothing, so each occurrence of an effect
// that cannot be carried over is counted.
SongCommand Lost(Losses& losses, const std::string& what) {
  losses.Add(what);
  return SongCommand{};
}

// A slide of `units` 1/64 semitones per tick as a period step at `period`.
int LinearStep(int units, uint16_t period, bool up) {
  // A zero period falls back to 428. With 768 units to an octave (12 × 64), the ratio for one tick
  // is 2^(units/768). An upward slide shortens the period by p × (1 − 1/ratio), a downward one
  // lengthens it by p × (ratio − 1). Example: 768 units at period 428 give 214 up and 428 down,
  // and any step is at least 1.
  const double p = period != 0 ? period : 428;
  const double ratio = std::exp2(units / 768.0);
  const double step = up ? p * (1.0 - 1.0 / ratio) : p * (ratio - 1.0);
  return std::max(1, static_cast<int>(std::lround(step)));
}

// A slide parameter as the song format's period step per tick (1..254; 255 keeps the last
// step for slides to a note, so it is never written).
uint8_t SlideStep(int parameter, const EffectContext& context, bool up) {
  if (parameter == 0) return 0;
  // Linear modules count the parameter as 4 × parameter of the 1/64-semitone units. Other modules
  // pass the parameter straight through, and 255 becomes 254.
  const int step = context.kind.linear ? LinearStep(4 * parameter, context.period, up) : parameter;
  return static_cast<uint8_t>(std::min(step, 254));
}

// A fine slide of `amount` (in the module's fine units) as a period step once per row, 1..15.
uint8_t FineStep(int amount, const EffectContext& context, bool up) {
  const int step = context.kind.linear ? LinearStep(4 * amount, context.period, up) : amount;
  // The step lands in a nibble of the extended command, hence the clamp to 1..15.
  return static_cast<uint8_t>(std::clamp(step, 1, 15));
}

SongCommand FineSlide(bool up, uint8_t amount, const EffectContext& context, EffectMemory& memory) {
  // Each direction has its own memory: a zero amount reuses the last one, and with none remembered
  // nothing is written.
  uint8_t& remembered = up ? memory.fine_up : memory.fine_down;
  if (amount != 0) remembered = amount;
  if (remembered == 0) return Nothing();
  return Sub(up ? 1 : 2, FineStep(remembered, context, up));
}

// An extra-fine slide moves a quarter of a fine one.
SongCommand ExtraFineSlide(bool up, uint8_t amount, const EffectContext& context, Losses& losses) {
  // On linear modules the amount goes straight into LinearStep, a quarter of FineStep's 4 ×
  // amount. Otherwise it is rounded to quarters: 1 gives 0 and is lost, 2 gives 1, 6 gives 2, 15
  // gives 4.
  const int quarter_periods = context.kind.linear ? 0 : (amount + 2) / 4;
  if (context.kind.linear) {
    const int step = LinearStep(amount, context.period, up);
    return Sub(up ? 1 : 2, static_cast<uint8_t>(std::clamp(step, 1, 15)));
  }
  if (quarter_periods == 0) return Lost(losses, "extra-fine slides");
  return Sub(up ? 1 : 2, static_cast<uint8_t>(quarter_periods));
}

SongCommand FineVolume(bool up, uint8_t amount, EffectMemory& memory) {
  // Up and down keep separate memories; they are written as extended commands 10 (up) and 11
  // (down).
  uint8_t& remembered = up ? memory.fine_volume_up : memory.fine_volume_down;
  if (amount != 0) remembered = amount;
  if (remembered == 0) return Nothing();
  return Sub(up ? 10 : 11, remembered);
}

// Slides up and down of the S3M family: F0..FF are fine slides, E0..EF extra-fine ones.
SongCommand S3mPortamento(bool up, uint8_t p, const EffectContext& context, EffectMemory& memory, Losses& losses) {
  // Parameters F0..FF go to FineSlide with their low nibble, E0..EF to ExtraFineSlide, and all
  // others make a normal slide.
  if (p >= 0xF0) return FineSlide(up, p & 0x0F, context, memory);
  if (p >= 0xE0) return ExtraFineSlide(up, p & 0x0F, context, losses);
  return Command(up ? 1 : 2, SlideStep(p, context, up));
}

// Volume slides of the S3M family: DxF and DFy slide once per row.
SongCommand S3mVolumeSlide(uint8_t p, EffectMemory& memory) {
  const uint8_t x = p >> 4, y = p & 0x0F;
  // Examples: 0x3F slides up by 3 once per row, 0xF2 slides down by 2, and 0xFF counts as up by
  // 15. A parameter such as 0x0F or 0x32 passes unchanged as command 10.
  if (y == 0x0F && x != 0) return FineVolume(true, x, memory);
  if (x == 0x0F && y != 0) return FineVolume(false, y, memory);
  return Command(10, p);
}

SongCommand Vibrato(uint8_t p, int depth_divisor, EffectMemory& memory) {
  // Speed and depth are remembered separately, and a zero nibble keeps the previous value. The
  // depth is divided by `depth_divisor` but never below 1: fine vibrato 0x48 gives 0x42, and 0x41
  // gives 0x41.
  if (p >> 4) memory.vibrato_speed = p >> 4;
  if (p & 0x0F) memory.vibrato_depth = static_cast<uint8_t>(std::max(1, (p & 0x0F) / depth_divisor));
  return Command(4, static_cast<uint8_t>(memory.vibrato_speed << 4 | memory.vibrato_depth));
}

// The song format's arpeggio steps to the low nibble first, the module's to the high one.
SongCommand Arpeggio(uint8_t p) { return Command(0, static_cast<uint8_t>((p & 0x0F) << 4 | p >> 4)); }

SongCommand Extended(uint8_t p, const EffectContext& context, EffectMemory& memory, Losses& losses) {
  const uint8_t x = p >> 4, y = p & 0x0F;
  // x is 0..15, and cases 0..E cover all but F, so the default branch stands for F alone.
  switch (x) {
    case 0x0: return Lost(losses, "filter");
    case 0x1: return FineSlide(true, y, context, memory);
    case 0x2: return FineSlide(false, y, context, memory);
    case 0x3: return Lost(losses, "glissando");
    case 0x4: return Lost(losses, "vibrato waveform");
    case 0x5: return Lost(losses, "set finetune");
    case 0x6: return Lost(losses, "pattern loops");
    case 0x7: return Lost(losses, "tremolo waveform");
    case 0x8: return Lost(losses, "panning");
    case 0x9:
      // Retrigger 0 does nothing in a module; here it would restart on every tick.
      return y != 0 ? Sub(9, y) : Nothing();
    case 0xA: return FineVolume(true, y, memory);
    case 0xB: return FineVolume(false, y, memory);
    case 0xC:
      // A cut on tick 0 silences the note at once.
      return y == 0 ? Command(12, 0) : Sub(12, y);
    // A note delay is marked as needing the row's note.
    case 0xD: {
      if (y == 0) return Nothing();
      SongCommand c = Sub(13, y);
      c.with_note = true;
      return c;
    }
    // A pattern delay is marked global.
    case 0xE: {
      if (y == 0) return Nothing();
      SongCommand c = Sub(14, y);
      c.global = true;
      return c;
    }
    default: return Lost(losses, "invert loop");
  }
}

// A flow command carries only its kind and its target (an order position for a jump, a row for a
// break).
SongCommand Flow(SongCommand::Kind kind, int target) {
  SongCommand c;
  c.kind = kind;
  c.target = target;
  return c;
}

}  // namespace

SongCommand SpeedCommand(int speed, Losses& losses) {
  // Speeds above 31 are written as 31 and counted as a loss.
  if (speed > kHighestSpeed) {
    losses.Add("speeds above 31 (as 31)");
    speed = kHighestSpeed;
  }
  SongCommand c = Command(15, static_cast<uint8_t>(speed));
  c.global = true;
  return c;
}

SongCommand TempoCommand(int tempo, Losses& losses) {
  // The player raises 32..45 itself; below 32 the command would set the speed.
  if (tempo < kLowestTempo) losses.Add("tempos below 46 (as 46)");
  // Tempos 32..45 are counted as a loss but written as they are; below 32 the tempo is written as
  // 46, and above 255 it is cut to 255. Example: 40 is written as 40, while 20 is written as 46.
  if (tempo < 32) tempo = kLowestTempo;
  SongCommand c = Command(15, static_cast<uint8_t>(std::min(tempo, 255)));
  c.global = true;
  return c;
}

SongCommand ConvertEffect(uint8_t type, uint8_t p, const EffectContext& context, EffectMemory& memory, Losses& losses) {
  // S3M and IT modules share the fine and extra-fine forms of slides and volume slides.
  const bool s3m_family = context.kind.family == ModuleFamily::kS3m || context.kind.family == ModuleFamily::kIt;
  switch (type) {
    // Plain arpeggio has no memory, so 0 writes nothing; the S3M kind reuses its last nonzero
    // parameter.
    case kArpeggio: return p != 0 ? Arpeggio(p) : Nothing();
    case kS3mArpeggio:
      if (p != 0) memory.arpeggio = p;
      return memory.arpeggio != 0 ? Arpeggio(memory.arpeggio) : Nothing();
    case kPortaUp:
    case kPortaDown: {
      const bool up = type == kPortaUp;
      if (s3m_family) return S3mPortamento(up, p, context, memory, losses);
      return Command(up ? 1 : 2, SlideStep(p, context, up));
    }
    case kTonePorta: {
      SongCommand c;
      // Only non-linear modules can ask for 255 here, since on linear modules SlideStep already
      // caps the step at 254.
      if (p == 0xFF && !context.kind.linear) {
        // 255 would repeat the last step here.
        losses.Add("tone portamento speed 255 (as 254)");
        c = Command(3, 0xFE);
      } else {
        c = Command(3, SlideStep(p, context, false));
      }
      c.with_note = true;
      return c;
    }
    case kVibrato: return Vibrato(p, 1, memory);
    case kFineVibrato: return Vibrato(p, 4, memory);
    case kTonePortaVolSlide: return Command(5, p);
    case kVibratoVolSlide: return Command(6, p);
    case kOffset: {
      // The remembered offset is scaled by the context's sample divisor. A result that rounds down
      // to 0 writes nothing: offset 3 with divisor 4 gives 0.
      if (p != 0) memory.offset = p;
      if (memory.offset == 0) return Nothing();
      SongCommand c = Command(9, static_cast<uint8_t>(memory.offset / context.sample_divisor));
      c.with_note = true;
      return c.parameter != 0 ? c : Nothing();
    }
    case kVolSlide: return s3m_family ? S3mVolumeSlide(p, memory) : Command(10, p);
    case kVolSlide2:
      // The volume column's slides have no memory: a zero slides nowhere.
      return p != 0 ? Command(10, p) : Nothing();
    // Capped at 15 and moved to the high nibble: 20 gives 0xF0.
    case kVolSlideUp: return Command(10, static_cast<uint8_t>(std::min<int>(p, 15) << 4));
    case kVolSlideDown: return Command(10, static_cast<uint8_t>(std::min<int>(p, 15)));
    case kVolColSlideUp: return Command(10, static_cast<uint8_t>((p & 0x0F) << 4));
    case kVolColSlideDown: return Command(10, static_cast<uint8_t>(p & 0x0F));
    case kVolColFineUp:
    case kFineVolUp: return FineVolume(true, p & 0x0F, memory);
    case kVolColFineDown:
    case kFineVolDown: return FineVolume(false, p & 0x0F, memory);
    // A nonzero high nibble slides up, otherwise the low nibble slides down, so 0x00 reuses the
    // down memory.
    case kFineVolSlide: return (p >> 4) != 0 ? FineVolume(true, p >> 4, memory) : FineVolume(false, p & 0x0F, memory);
    case kFinePortaUp: return FineSlide(true, p & 0x0F, context, memory);
    case kFinePortaDown: return FineSlide(false, p & 0x0F, context, memory);
    case kExtraFinePorta: {
      const uint8_t x = p >> 4, y = p & 0x0F;
      // Only x = 1 (up) and x = 2 (down) with a nonzero amount make a slide; anything else writes
      // nothing and is not counted.
      if ((x != 1 && x != 2) || y == 0) return Nothing();
      return ExtraFineSlide(x == 1, y, context, losses);
    }
    case kJump: return Flow(SongCommand::kJump, p);
    // The parameter's nibbles are read as decimal digits: 0x25 breaks to row 25.
    case kBreak: return Flow(SongCommand::kBreak, (p >> 4) * 10 + (p & 0x0F));  // decimal digits
    case kItBreak: return Flow(SongCommand::kBreak, p);
    // Volumes above 64 are written as 64.
    case kVolSet: return Command(12, std::min<uint8_t>(p, 64));
    case kExtended: return Extended(p, context, memory, losses);
    case kPatternDelay:
      // Becomes the extended pattern delay EE with at most 15.
      return p != 0 ? Extended(static_cast<uint8_t>(0xE0 | std::min<int>(p, 15)), context, memory, losses) : Nothing();
    case kSpeed:
      if (p == 0) return Lost(losses, "stop (F00)");
      // A zero parameter is counted as a lost stop; 1..31 set the speed and 32 or more the tempo.
      return p < 32 ? SpeedCommand(p, losses) : TempoCommand(p, losses);
    case kS3mSpeed: return p != 0 ? SpeedCommand(p, losses) : Nothing();
    case kS3mTempo:
    case kItTempo:
      // Parameters below 0x20 are counted as tempo slides and written as nothing.
      if (p < 0x20) return Lost(losses, "tempo slides");
      return TempoCommand(p, losses);
    case kMultiRetrig: {
      if (p != 0) memory.retrigger = p;
      // The parameter is remembered, and its low nibble gives the retrigger interval. A high
      // nibble other than 0 or 8 is counted as a loss, but the retrigger is still written.
      const uint8_t x = memory.retrigger >> 4, y = memory.retrigger & 0x0F;
      if (y == 0) return Nothing();
      if (x != 0 && x != 8) losses.Add("volume changes of retriggers");
      return Sub(9, y);
    }
    // A parameter of 0 sets volume 0 at once, and any other value makes an extended note cut.
    case kKeyOff: return p == 0 ? Command(12, 0) : Sub(12, p);
    case kTremolo: return Lost(losses, "tremolo");
    case kTremor: return Lost(losses, "tremor");
    case kSetPan:
    case kPanSlide:
    case kItPanSlide:
    case kPanSlideNoMemory:
    case kPanbrello:
    case kPanbrelloWave:
    case kSurround: return Lost(losses, "panning");
    case kGlobalVol:
    case kGlobalVolSlide: return Lost(losses, "global volume");
    case kChannelVol:
    case kChannelVolSlide:
    case kChannelFineVolSlide: return Lost(losses, "channel volume");
    case kEnvelopePos: return Lost(losses, "envelope positions");
    case kInstrumentFunction: return Lost(losses, "new-note actions");
    case kFilterCutoff:
    case kFilterResonance: return Lost(losses, "filter");
    case kItRowDelay: return Lost(losses, "fine pattern delays");
    case kHighOffset: return Lost(losses, "sample offsets beyond 64K");
    case kFinetune: return Lost(losses, "set finetune");
    default: {
      char code[8];
      // Each unknown type number becomes its own loss kind, labelled with its hex code, e.g.
      // "1Ah".
      std::snprintf(code, sizeof code, "%02Xh", type);
      return Lost(losses, std::string("other effects (module library code ") + code + ")");
    }
  }
}

}  // namespace tools
