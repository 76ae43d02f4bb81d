// compose: the demo issue's two songs, instruments and all, made from nothing but arithmetic.
// Writes songs/song1.vxs and songs/song2.vxs into the folder given (the demo's source folder).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/song_writer.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Instruments. Pitched ones hold 64 samples a cycle at 16744 Hz: middle C (note 49) at the
// C-2 rate. Drums are made at 22050 Hz and played at note 49.

constexpr double kPi = 3.14159265358979323846;
// 64 samples a cycle at 16744 samples a second gives 261.6 cycles a second, which is why note 49
// plays at middle C.
constexpr int kPitchedRate = 16744;
constexpr int kCycle = 64;
constexpr int kDrumRate = 22050;

// One generator is shared by Kick, Snare and Hat, so the drums' bytes depend on the order in which
// instruments are built.
uint32_t noise_state = 0x1234567u;
double Noise() {
  noise_state = noise_state * 1664525u + 1013904223u;
  // The top 24 bits of the state, divided by 2^23, lie in 0..2, so the result lies from -1 to just
  // under 1.
  return static_cast<double>(noise_state >> 8) / static_cast<double>(1u << 23) - 1.0;
}

// Clamps to -1..1 and maps onto 8..248 around 128: 1.0 gives 248, 0 gives 128 and -1.0 gives 8.
uint8_t ToUnsigned(double s) {
  if (s > 1.0) s = 1.0;
  if (s < -1.0) s = -1.0;
  return static_cast<uint8_t>(std::lround(128.0 + s * 120.0));
}

// A periodic wave from its harmonics' amplitudes (index 1 = fundamental), at phase 0..1.
double Harmonics(const std::vector<double>& amp, double phase) {
  double s = 0;
  // The loop starts at index 1, so amp[0] has no effect.
  for (size_t k = 1; k < amp.size(); ++k) s += amp[k] * std::sin(2 * kPi * k * phase);
  return s;
}

std::vector<double> Saw(int n) {
  // Size n + 1 keeps index 0 at zero; harmonic k gets 0.6 / k.
  std::vector<double> a(n + 1, 0);
  for (int k = 1; k <= n; ++k) a[k] = 0.6 / k;
  return a;
}
std::vector<double> Square(int n, double tilt) {
  std::vector<double> a(n + 1, 0);
  // Only odd harmonics are set. A larger tilt softens the upper ones: tilt 2 gives harmonic 3 an
  // amplitude of 0.85 / 9.
  for (int k = 1; k <= n; k += 2) a[k] = 0.85 / std::pow(k, tilt);
  return a;
}

// A decaying tone that settles on `sustain` and then loops `loop_cycles` whole cycles.
tools::SongInstrument Tone(const std::vector<double>& wave, double attack_s, double decay_s, double sustain,
                           int loop_cycles, int volume) {
  tools::SongInstrument ins;
  // A linear rise over attack_s, then a decay that lasts four decay_s before the loop starts.
  const int attack = static_cast<int>(attack_s * kPitchedRate);
  int body = static_cast<int>((attack_s + decay_s * 4) * kPitchedRate);
  // Rounds body up to whole cycles so the loop begins at phase 0. Attack 0.004 and decay 0.12 give
  // 8104 samples, which round up to 127 x 64 = 8128.
  body = (body + kCycle - 1) / kCycle * kCycle;
  const int loop = loop_cycles * kCycle;
  for (int i = 0; i < body + loop; ++i) {
    const double t = static_cast<double>(i) / kPitchedRate;
    double env = sustain;
    if (i < attack) {
      env = static_cast<double>(i) / attack;
    } else if (i < body) {
      // The excess over sustain falls exponentially and is then multiplied by a ramp from 1 at the
      // attack's end to 0 at body, so there is no jump into the loop.
      env = sustain + (1.0 - sustain) * std::exp(-(t - attack_s) / decay_s);
      // Meet the sustain level exactly where the loop begins.
      env = sustain + (env - sustain) * (1.0 - static_cast<double>(i - attack) / (body - attack));
    }
    // The phase comes from i % 64, so every cycle starts on the same sample and the loop, being
    // pure sustain, repeats cleanly.
    ins.sample.push_back(ToUnsigned(env * Harmonics(wave, static_cast<double>(i % kCycle) / kCycle)));
  }
  // The loop runs from body to the last sample; 8 loop cycles make 512 samples after 8128.
  ins.record.loop_start = static_cast<uint32_t>(body);
  ins.record.loop_length = loop;
  ins.record.c2_rate = kPitchedRate;
  ins.record.default_volume = static_cast<uint16_t>(volume);
  return ins;
}

// Three detuned saws that beat slowly: 63, 64 and 65 cycles in 4096 samples, so any 4096 of
// them loop seamlessly.
tools::SongInstrument Pad(double brightness, int volume) {
  tools::SongInstrument ins;
  constexpr int kLoop = 4096;
  // 0.3 s is 5023 samples. start rounds that up to 8192, so the sample holds 12288 bytes, with the
  // last 4096 looping.
  const int attack = static_cast<int>(0.3 * kPitchedRate);
  const int start = (attack + kLoop - 1) / kLoop * kLoop;
  for (int i = 0; i < start + kLoop; ++i) {
    double s = 0;
    for (int voice : {63, 64, 65}) {
      const double phase = static_cast<double>(i) * voice / kLoop;
      // Six harmonics per voice, harmonic k weighted brightness^(k-1) / k, so a lower brightness
      // dulls the tone faster.
      for (int k = 1; k <= 6; ++k) s += std::pow(brightness, k - 1) / k * std::sin(2 * kPi * k * phase);
    }
    const double env = i < attack ? static_cast<double>(i) / attack : 1.0;
    // Scaled by 0.25 because three voices add up; anything still out of range is clipped by
    // ToUnsigned.
    ins.sample.push_back(ToUnsigned(0.25 * env * s));
  }
  ins.record.loop_start = static_cast<uint32_t>(start);
  ins.record.loop_length = kLoop;
  ins.record.c2_rate = kPitchedRate;
  ins.record.default_volume = static_cast<uint16_t>(volume);
  return ins;
}

tools::SongInstrument Drum(double seconds, int volume, double (*voice)(double t)) {
  tools::SongInstrument ins;
  // Only rate and volume are set here; 0.30 s gives 6615 samples at 22050 Hz.
  const int n = static_cast<int>(seconds * kDrumRate);
  for (int i = 0; i < n; ++i) ins.sample.push_back(ToUnsigned(voice(static_cast<double>(i) / kDrumRate)));
  ins.record.c2_rate = kDrumRate;
  ins.record.default_volume = static_cast<uint16_t>(volume);
  return ins;
}

double Kick(double t) {
  // A falling sine: the phase is the integral of 45 + 110 e^(-t/0.04) Hz.
  const double phase = 45 * t + 110 * 0.04 * (1 - std::exp(-t / 0.04));
  // The pitch starts at 155 Hz and falls towards 45 Hz, and a noise click is added over the first
  // 2 ms, 44 samples.
  return 1.1 * std::exp(-t / 0.12) * std::sin(2 * kPi * phase) + (t < 0.002 ? 0.5 * Noise() : 0);
}
double Snare(double t) {
  // Noise fading with a 70 ms time constant, over a 185 Hz tone that fades faster, at 30 ms.
  return 0.8 * std::exp(-t / 0.07) * Noise() + 0.6 * std::exp(-t / 0.03) * std::sin(2 * kPi * 185 * t);
}
// Kept between calls and between the two songs' hat drums, like noise_state.
double hat_last = 0;
double Hat(double t) {
  const double n = Noise();
  const double s = n - hat_last;  // the difference keeps the hiss and drops the rumble
  hat_last = n;
  return 0.6 * std::exp(-t / 0.018) * s;
}
// A 110 Hz tone whose phase offset of 0.8 dies away within the first few milliseconds, giving a
// short attack.
double Tom(double t) { return std::exp(-t / 0.15) * std::sin(2 * kPi * 110 * t + 0.8 * std::exp(-t / 0.01)); }

// ---------------------------------------------------------------------------------------------
// Patterns: entries by row, packed in the row format.

struct Entry {
  // Pack writes this as the entry's channel byte.
  int channel;
  int note = 0, instrument = 0;  // both 0: none
  int volume = 255;              // 255: none
  // Command -1 means none, and Pack then leaves the cell's command and parameter as RowCell has
  // them.
  int command = -1, parameter = 0;
};

struct Pattern {
  std::vector<Entry> rows[64];

  // Always adds a new entry, even when the row already has one for the channel.
  void Note(int row, int ch, int note, int ins, int volume = 255) { rows[row].push_back({ch, note, ins, volume}); }
  // Fills the first entry on the channel that has no command yet, so a command after Note joins
  // that note's cell; otherwise a new entry with no note is added.
  void Command(int row, int ch, int command, int parameter) {
    for (Entry& e : rows[row])
      if (e.channel == ch && e.command < 0) {
        e.command = command;
        e.parameter = parameter;
        return;
      }
    rows[row].push_back({ch, 0, 0, 255, command, parameter});
  }
  // Same rule as Command, keyed on volume 255.
  void Volume(int row, int ch, int volume) {
    for (Entry& e : rows[row])
      if (e.channel == ch && e.volume == 255) {
        e.volume = volume;
        return;
      }
    rows[row].push_back({ch, 0, 0, volume});
  }

  // Each row ends with a 0 byte, so all 64 rows are written and an empty pattern packs to 64 zero
  // bytes.
  std::vector<uint8_t> Pack() const {
    std::vector<uint8_t> out;
    for (const auto& row : rows) {
      for (const Entry& e : row) {
        tools::RowCell cell;
        cell.note = static_cast<uint8_t>(e.note);
        cell.instrument = static_cast<uint8_t>(e.instrument);
        cell.volume = static_cast<uint8_t>(e.volume);
        if (e.command >= 0) {
          cell.command = static_cast<uint8_t>(e.command);
          cell.parameter = static_cast<uint8_t>(e.parameter);
        }
        tools::AppendEntry(out, static_cast<uint8_t>(e.channel), cell);
      }
      out.push_back(0);
    }
    return out;
  }
};

// "C4" is note 49; sharps with '#', flats with 'b'.
int NoteOf(const std::string& name) {
  // Counts semitones above C: "A4" gives 49 + 9 = 58, "E5" gives 49 + 12 + 4 = 65 and "F#5" gives
  // 67. The name needs a capital A..G and a one-digit octave.
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int semitone = kSemitone[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#') ++semitone, ++i;
  if (name[i] == 'b') --semitone, ++i;
  const int octave = name[i] - '0';
  return 49 + (octave - 4) * 12 + semitone;
}

constexpr int kArpeggio = 0, kSlideDown = 2, kSlideToNote = 3, kVibrato = 4, kVolumeSlide = 10, kSetVolume = 12,
              kSpeed = 15;

// A melody line, one token a row: a note ("E5"), "." to hold, "-" to silence, "~G5" to glide
// there, "=" to hold with vibrato. Rows past the pattern's end are dropped.
void Melody(Pattern& p, int ch, int ins, int row, const std::string& tokens, int volume, int vibrato = 0x46) {
  // Every token, skipped ones included, advances the row, so a negative start row drops the first
  // tokens.
  std::istringstream in(tokens);
  std::string t;
  for (; in >> t; ++row) {
    if (row < 0 || row >= 64) continue;
    if (t == ".") continue;
    if (t == "-") {
      // Silences through a set-volume command of 0 rather than a note entry.
      p.Command(row, ch, kSetVolume, 0);
    } else if (t == "=") {
      p.Command(row, ch, kVibrato, vibrato);
    } else if (t[0] == '~') {
      p.Note(row, ch, NoteOf(t.substr(1)), ins, volume);
      // The glide starts with parameter 12. The slide command is then repeated with parameter 0 on
      // up to three following rows inside the pattern.
      p.Command(row, ch, kSlideToNote, 12);
      for (int k = 1; k < 4 && row + k < 64; ++k) p.Command(row + k, ch, kSlideToNote, 0);
    } else {
      p.Note(row, ch, NoteOf(t), ins, volume);
    }
  }
}

struct Chord {
  const char* root;  // in octave 3, e.g. "A3"
  bool minor;
};

// A minor third is 3 semitones, a major one 4 and a fifth 7. For A3 minor the root is 46, the
// third 49 and the fifth 53.
int Third(const Chord& c) { return NoteOf(c.root) + (c.minor ? 3 : 4); }
int Fifth(const Chord& c) { return NoteOf(c.root) + 7; }

struct Channels {
  int lead, echo, arp, bass, drums, hat, pad_a, pad_b;
};

struct Kit {
  int lead, pluck, bass, pad, kick, snare, hat, tom;
};

// At the start of each 16-row bar, pad_a plays the chord's third and pad_b its fifth, both with
// the pad instrument.
void PadChords(Pattern& p, const Channels& ch, const Kit& kit, const Chord (&bars)[4], int volume) {
  for (int bar = 0; bar < 4; ++bar) {
    p.Note(bar * 16, ch.pad_a, Third(bars[bar]), kit.pad, volume);
    p.Note(bar * 16, ch.pad_b, Fifth(bars[bar]), kit.pad, volume);
  }
}

void Arpeggios(Pattern& p, const Channels& ch, const Kit& kit, const Chord (&bars)[4], int volume) {
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = bars[bar];
    // The nibbles 3 or 4 and 7 match the offsets Third and Fifth use.
    const int param = c.minor ? 0x37 : 0x47;
    for (int r = 0; r < 16; ++r) {
      const int row = bar * 16 + r;
      // A note an octave above the root every 4 rows, at full volume on rows 0 and 8 of the bar
      // and two thirds on 4 and 12 (20 becomes 13). The arpeggio command is set on every row.
      if (r % 4 == 0) p.Note(row, ch.arp, NoteOf(c.root) + 12, kit.pluck, r % 8 == 0 ? volume : volume * 2 / 3);
      p.Command(row, ch.arp, kArpeggio, param);
    }
  }
}

void BassLine(Pattern& p, const Channels& ch, const Kit& kit, const Chord (&bars)[4], const int (&rhythm)[16]) {
  for (int bar = 0; bar < 4; ++bar) {
    // Offsets in rhythm are semitones above the root an octave down, and -1 is a rest. For A3 the
    // root is 46 - 12 = 34, and offset 12 plays 46.
    const int root = NoteOf(bars[bar].root) - 12;
    for (int r = 0; r < 16; ++r) {
      if (rhythm[r] < 0) continue;
      // Rows on the beat (0, 4, 8, 12) get volume 60, the rest 48.
      p.Note(bar * 16 + r, ch.bass, root + rhythm[r], kit.bass, r % 4 == 0 ? 60 : 48);
    }
  }
}

// kick "k", snare "s", both "b", quieter snare "g", "." nothing; 16 a bar.
void Beat(Pattern& p, const Channels& ch, const Kit& kit, int bar, const char* pattern) {
  // Reads up to 16 characters and stops early at the string's end. Characters without a case leave
  // the row empty.
  for (int r = 0; r < 16 && pattern[r]; ++r) {
    const int row = bar * 16 + r;
    switch (pattern[r]) {
      case 'k': p.Note(row, ch.drums, 49, kit.kick); break;
      case 's': p.Note(row, ch.drums, 49, kit.snare); break;
      // The ghost snare grows louder through the bar: row 10 gets 50, and row 15 would reach 65,
      // so it is capped at 64.
      case 'g': p.Note(row, ch.drums, 49, kit.snare, std::min(64, 20 + 3 * r)); break;
      case 't':
        // Tom notes start 5 semitones up at volume 50 and slide down with parameter 6.
        p.Note(row, ch.drums, 49 + 5, kit.tom, 50);
        p.Command(row, ch.drums, kSlideDown, 6);
        break;
      default: break;
    }
  }
}

void Hats(Pattern& p, const Channels& ch, const Kit& kit, int from_bar, int step) {
  // Hats every step rows from the given bar on, at volume 34 on rows divisible by 4 and 20
  // elsewhere.
  for (int row = from_bar * 16; row < 64; row += step) p.Note(row, ch.hat, 49, kit.hat, row % 4 == 0 ? 34 : 20);
}

// The echo: the lead again, three rows late and soft.
void Echo(Pattern& p, const Channels& ch, int delay, int volume) {
  // Copies are gathered in a separate array and added afterwards. That way the rows being scanned
  // do not grow while they are read, and copies are not copied again.
  std::vector<Entry> late[64];
  for (int row = 0; row < 64; ++row)
    for (const Entry& e : p.rows[row])
      if (e.channel == ch.lead && row + delay < 64) {
        Entry copy = e;
        copy.channel = ch.echo;
        // An explicit volume becomes the echo volume, but 255 (none) and 0 stay as they are.
        // Vibrato is dropped, while other commands, such as the set-volume silence, are echoed.
        if (copy.volume != 255 && copy.volume != 0) copy.volume = volume;
        if (copy.command == kVibrato) copy.command = -1;
        late[row + delay].push_back(copy);
      }
  for (int row = 0; row < 64; ++row)
    for (const Entry& e : late[row]) p.rows[row].push_back(e);
}

void SpeedAndTempo(Pattern& p, int speed, int tempo) {
  // Both values go out as kSpeed commands on row 0, on channels 6 and 7. PadChords later adds its
  // notes there as separate entries, since Note never merges.
  p.Command(0, 6, kSpeed, speed);
  p.Command(0, 7, kSpeed, tempo);
}

void FadeOut(Pattern& p, std::initializer_list<int> channels) {
  // A volume slide with parameter 0x01 every 4 rows on each listed channel, merged into existing
  // entries that have no command.
  for (int row = 0; row < 64; row += 4)
    for (int ch : channels) p.Command(row, ch, kVolumeSlide, 0x01);
}

// ---------------------------------------------------------------------------------------------
// Song 1, "Night Lines": A minor, 125 beats a minute, saw lead with an echo.

tools::SongImage NightLines() {
  tools::SongImage song = tools::NewSong("Night Lines");
  song.header.last_channel = 7;
  // Kit numbers are instrument positions, counted from 1 in the order pushed below. The tom is 0
  // because this song pushes no tom and its beat strings use no 't'.
  const Kit kit{1, 2, 3, 4, 5, 6, 7, 0};
  song.instruments.push_back(Tone(Saw(12), 0.004, 0.12, 0.45, 8, 48));
  song.instruments.push_back(Tone(Square(9, 2.0), 0.002, 0.05, 0.25, 4, 40));
  song.instruments.push_back(Tone(Saw(8), 0.003, 0.09, 0.35, 4, 56));
  song.instruments.push_back(Pad(0.55, 36));
  song.instruments.push_back(Drum(0.30, 64, Kick));
  song.instruments.push_back(Drum(0.22, 50, Snare));
  song.instruments.push_back(Drum(0.07, 40, Hat));
  const Channels ch{0, 1, 2, 3, 4, 5, 6, 7};
  const Chord bars[4] = {{"A3", true}, {"F3", false}, {"C3", false}, {"G3", false}};
  // Semitone offsets per row: the root on rows 0, 3, 8 and 11, the octave on 6 and the fifth on
  // 14.
  const int bass[16] = {0, -1, -1, 0, -1, -1, 12, -1, 0, -1, -1, 0, -1, -1, 7, -1};
  const char* groove = "k...s...k.k.s...";
  const char* fill = "k...s...k.ggg.gg";

  // Each theme is 64 tokens, 16 per line, one per row of a pattern.
  const std::string theme_a =
      "E5 . . . D5 . C5 . D5 . E5 . . . A4 . "
      "C5 . . . A4 . . . F4 . A4 . C5 . D5 . "
      "E5 . . . G5 . . . E5 . D5 . C5 . . . "
      "D5 . . . . . B4 . G4 . . . B4 . D5 . ";
  const std::string theme_b =
      "A5 . . . G5 . E5 . G5 . . . E5 . C5 . "
      "F5 . . . E5 . C5 . A4 . . . C5 . F5 . "
      "G5 . . . . . E5 . C5 . E5 . G5 . B5 . "
      "A5 . . . . . . . ~G5 . . . . . - . ";
  const std::string sparse =
      "A4 . . . . . . . . . . . E5 . . . "
      "F5 . . . . . . . . . . . C5 . . . "
      "E5 . . . . . . . . . . . G4 . . . "
      "B4 . . . . . . . D5 . . . . . - . ";

  // Pattern numbers are indices here, and the order list below refers to them.
  std::vector<Pattern> p(8);
  // 0: intro, pads and a soft arpeggio, hats join in the second half.
  SpeedAndTempo(p[0], 6, 125);
  PadChords(p[0], ch, kit, bars, 40);
  Arpeggios(p[0], ch, kit, bars, 20);
  Hats(p[0], ch, kit, 2, 4);
  // 1: the groove.
  PadChords(p[1], ch, kit, bars, 30);
  Arpeggios(p[1], ch, kit, bars, 26);
  BassLine(p[1], ch, kit, bars, bass);
  for (int bar = 0; bar < 4; ++bar) Beat(p[1], ch, kit, bar, bar == 3 ? fill : groove);
  Hats(p[1], ch, kit, 0, 2);
  // 2 and 3: the two halves of the tune over the groove; 5 is 2 with a fill.
  for (int n : {2, 3, 5}) {
    PadChords(p[n], ch, kit, bars, 24);
    Arpeggios(p[n], ch, kit, bars, 18);
    BassLine(p[n], ch, kit, bars, bass);
    // Pattern 2 keeps the plain groove in every bar; 3 and 5 end on the fill.
    for (int bar = 0; bar < 4; ++bar) Beat(p[n], ch, kit, bar, (bar == 3 && n != 2) ? fill : groove);
    Hats(p[n], ch, kit, 0, 2);
    Melody(p[n], ch.lead, kit.lead, 0, n == 3 ? theme_b : theme_a, 48);
    Echo(p[n], ch, 3, 16);
  }
  // 4: the break, the lead alone over pads and bass.
  PadChords(p[4], ch, kit, bars, 36);
  BassLine(p[4], ch, kit, bars, {0, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, 7, -1, -1, -1});
  Melody(p[4], ch.lead, kit.lead, 0, sparse, 40);
  // The break's echo comes twice as late as in the tune.
  Echo(p[4], ch, 6, 14);
  Hats(p[4], ch, kit, 3, 2);
  // 6: the second half once more, arpeggio to the front.
  PadChords(p[6], ch, kit, bars, 24);
  Arpeggios(p[6], ch, kit, bars, 34);
  BassLine(p[6], ch, kit, bars, bass);
  for (int bar = 0; bar < 4; ++bar) Beat(p[6], ch, kit, bar, bar == 3 ? fill : groove);
  Hats(p[6], ch, kit, 0, 2);
  Melody(p[6], ch.lead, kit.lead, 0, theme_b, 44);
  Echo(p[6], ch, 3, 16);
  // 7: outro, everything fades.
  PadChords(p[7], ch, kit, bars, 40);
  Arpeggios(p[7], ch, kit, bars, 24);
  // One long note, which FadeOut then slides down together with the pads and arpeggio.
  Melody(p[7], ch.lead, kit.lead, 0, "A5 . . . . . . . . . . . . . . . ", 36);
  FadeOut(p[7], {ch.pad_a, ch.pad_b, ch.arp, ch.lead});
  Beat(p[7], ch, kit, 0, "k...............");

  // Packed in index order, so pattern n in the order list is p[n].
  for (const Pattern& pattern : p) song.patterns.push_back(pattern.Pack());
  const int order[] = {0, 1, 2, 3, 4, 1, 5, 6, 7};
  // Only as many entries as the order has are set; the rest keep what NewSong gave them.
  for (size_t i = 0; i < std::size(order); ++i) song.order.entries[i] = static_cast<uint8_t>(order[i]);
  return song;
}

// ---------------------------------------------------------------------------------------------
// Song 2, "Copper Sky": E minor, 140 beats a minute, square lead with vibrato, toms.

tools::SongImage CopperSky() {
  tools::SongImage song = tools::NewSong("Copper Sky");
  song.header.last_channel = 7;
  // Here instrument 8 is the tom, pushed last.
  const Kit kit{1, 2, 3, 4, 5, 6, 7, 8};
  song.instruments.push_back(Tone(Square(15, 1.0), 0.006, 0.2, 0.55, 8, 44));
  song.instruments.push_back(Tone(Saw(6), 0.002, 0.04, 0.2, 4, 40));
  song.instruments.push_back(Tone(Square(7, 1.6), 0.003, 0.12, 0.4, 4, 58));
  song.instruments.push_back(Pad(0.35, 34));
  song.instruments.push_back(Drum(0.30, 64, Kick));
  song.instruments.push_back(Drum(0.22, 46, Snare));
  song.instruments.push_back(Drum(0.06, 36, Hat));
  song.instruments.push_back(Drum(0.40, 50, Tom));
  const Channels ch{0, 1, 2, 3, 4, 5, 6, 7};
  const Chord bars[4] = {{"E3", true}, {"C3", false}, {"G3", false}, {"D3", false}};
  const int bass[16] = {0, -1, 12, -1, 0, -1, 12, -1, 0, -1, 12, -1, 7, -1, 12, -1};
  const char* groove = "k.....k.s.....k.";
  const char* fill = "k.....k.s...t.t.";

  const std::string theme_a =
      "B4 . . . E5 . = = G5 . F#5 . E5 . = = "
      "G5 . = = = = E5 . C5 . = = E5 . G5 . "
      "D5 . = = B4 . D5 . G5 . = = B5 . A5 . "
      "F#5 . = = = = = = A5 . F#5 . D5 . = = ";
  const std::string theme_b =
      "E5 . = = B4 . = = G4 . = = B4 . E5 . "
      "G5 . = = E5 . = = C5 . E5 . G5 . = = "
      "B5 . = = A5 . G5 . D5 . = = G5 . = = "
      "A5 . = = = = F#5 . = = D5 . = = - . ";

  std::vector<Pattern> p(8);
  // 0: intro: pads, a kick that counts in, toms at the end.
  SpeedAndTempo(p[0], 6, 140);
  PadChords(p[0], ch, kit, bars, 42);
  // The last intro bar counts in with toms on every second row from row 8.
  for (int bar = 0; bar < 4; ++bar) Beat(p[0], ch, kit, bar, bar == 3 ? "k...k...t.t.t.t." : "k.......k.......");
  Hats(p[0], ch, kit, 2, 4);
  // 1: groove.
  PadChords(p[1], ch, kit, bars, 30);
  BassLine(p[1], ch, kit, bars, bass);
  Arpeggios(p[1], ch, kit, bars, 22);
  for (int bar = 0; bar < 4; ++bar) Beat(p[1], ch, kit, bar, bar == 3 ? fill : groove);
  Hats(p[1], ch, kit, 0, 2);
  // 2, 3, 5, 6: the tune.
  for (int n : {2, 3, 5, 6}) {
    PadChords(p[n], ch, kit, bars, 24);
    BassLine(p[n], ch, kit, bars, bass);
    if (n >= 5) Arpeggios(p[n], ch, kit, bars, 16);
    for (int bar = 0; bar < 4; ++bar) Beat(p[n], ch, kit, bar, bar == 3 ? fill : groove);
    Hats(p[n], ch, kit, 0, 2);
    Melody(p[n], ch.lead, kit.lead, 0, (n == 3 || n == 6) ? theme_b : theme_a, 46);
    // Echo four rows late at volume 14.
    Echo(p[n], ch, 4, 14);
  }
  // 4: breakdown: the lead in octave arpeggios, bass on the beat.
  PadChords(p[4], ch, kit, bars, 34);
  BassLine(p[4], ch, kit, bars, {0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1});
  for (int bar = 0; bar < 4; ++bar) {
    // The breakdown plays the chord's third an octave up with the pluck instrument, with the
    // arpeggio 0xC7 on every row of the bar.
    p[4].Note(bar * 16, ch.lead, Third(bars[bar]) + 12, kit.pluck, 40);
    for (int r = 0; r < 16; ++r) p[4].Command(bar * 16 + r, ch.lead, kArpeggio, 0xC7);
  }
  // Only bar 3 of the breakdown has drums: toms, ending in a run over the last four rows.
  Beat(p[4], ch, kit, 3, "t...t...t.t.tttt");
  Hats(p[4], ch, kit, 1, 4);
  // 7: outro.
  PadChords(p[7], ch, kit, bars, 40);
  Melody(p[7], ch.lead, kit.lead, 0, "E5 . = = = = = = = = = = = = = = ", 40);
  FadeOut(p[7], {ch.pad_a, ch.pad_b, ch.lead});
  Beat(p[7], ch, kit, 0, "k...............");

  for (const Pattern& pattern : p) song.patterns.push_back(pattern.Pack());
  // Ten entries; pattern 3 plays twice.
  const int order[] = {0, 1, 2, 3, 4, 1, 5, 6, 3, 7};
  for (size_t i = 0; i < std::size(order); ++i) song.order.entries[i] = static_cast<uint8_t>(order[i]);
  return song;
}

bool Save(const std::string& path, const tools::SongImage& song) {
  const std::vector<uint8_t> bytes = tools::SongFileBytes(song);
  // Truncates any existing file. If the songs folder is missing, the open fails, the stream stays
  // failed and the check below reports it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "compose: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return true;
}

}  // namespace

// Exits with 64 on wrong usage and 1 if either file fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: compose DEMO_FOLDER (writes DEMO_FOLDER/songs/song1.vxs and song2.vxs)\n", stderr);
    return 64;
  }
  const std::string folder = std::string(argv[1]) + "/songs/";
  // && writes song1 first and skips song2 if it fails. Building Night Lines before Copper Sky also
  // fixes the noise state that the second song's drums start from.
  return Save(folder + "song1.vxs", NightLines()) && Save(folder + "song2.vxs", CopperSky()) ? 0 : 1;
}
