// The effects of a tracker module, as the module library numbers them, turned into the song
// format's sixteen row commands and the sub-commands of command 14 where they mean the same.
#pragma once
#include <cstdint>

#include "tools/losses.h"

namespace tools {

enum class ModuleFamily { kMod, kXm, kS3m, kIt, kOther };

struct ModuleKind {
  ModuleFamily family = ModuleFamily::kOther;
  // Slides count 1/64 semitones instead of periods (XM and IT with linear slides).
  bool linear = false;
};

// What a channel of the module remembers between rows: the parameters that a zero repeats.
// The song format's own memory covers slides, vibrato and volume slides only partly, so the
// converter resolves the rest.
struct EffectMemory {
  uint8_t vibrato_speed = 0;
  uint8_t vibrato_depth = 0;
  uint8_t offset = 0;
  uint8_t fine_up = 0;
  uint8_t fine_down = 0;
  uint8_t fine_volume_up = 0;
  uint8_t fine_volume_down = 0;
  uint8_t retrigger = 0;
  uint8_t arpeggio = 0;
};

// Where the channel stands when the effect is read.
struct EffectContext {
  ModuleKind kind;
  uint16_t period = 0;     // song period of the channel's current note; 0 before its first note
  int sample_divisor = 1;  // its sample was resampled by this factor to fit the card
};

struct SongCommand {
  enum Kind : uint8_t { kNone, kCommand, kJump, kBreak };
  Kind kind = kNone;
  uint8_t command = 255;
  uint8_t parameter = 0;
  int target = 0;          // kJump: the module's order position; kBreak: the row
  bool with_note = false;  // works on the note of its own entry (slide to note, offset, delay)
  bool global = false;     // speed, tempo, pattern delay: carried over even from a dropped channel
};

// One effect of a module event (its main effect or its volume-column effect).
SongCommand ConvertEffect(uint8_t type, uint8_t parameter, const EffectContext& context, EffectMemory& memory,
                          Losses& losses);

// A speed or tempo as command 15, with the losses of its range.
SongCommand SpeedCommand(int speed, Losses& losses);
SongCommand TempoCommand(int tempo, Losses& losses);

}  // namespace tools
