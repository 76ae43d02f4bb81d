// The samples of a tracker module as the song format's instruments: 8-bit, forward loops, a
// C-2 rate, and all of them within the card's memory.
#pragma once
#include <xmp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/losses.h"
#include "tools/song_writer.h"

namespace tools {

// One instrument of the song: one sample of a module instrument that the song plays.
struct SongSample {
  int instrument = 0;  // the module's instrument, from 0
  int sub = 0;         // its sample slot
  std::string name;
  std::vector<uint8_t> data;  // unsigned 8-bit, silence at 80h
  uint32_t loop_start = 0;
  uint32_t loop_length = 0;  // 0: plays once
  uint16_t volume = 64;
  double rate = 8363;   // Hz at song note 49 (period 428), after any resampling
  int divisor = 1;      // resampled to 1/divisor of its rate to fit the card
  int octave = 0;       // its notes sit this many octaves higher, at a rate that much lower
  bool silent = false;  // no sample data the card can play
};

// The sample that sub-instrument `sub` of instrument `instrument` plays.
SongSample ConvertSample(const xmp_module& module, int instrument, int sub, Losses& losses);

// Halves the sample's rate and length, keeping its pitch.
void HalveSample(SongSample& sample);

// Sets `octave` so that the C-2 rate fits 16 bits, and returns that rate.
uint16_t FitRate(SongSample& sample);

// Card memory that the samples take, with each sample's placement.
uint64_t CardBytes(const std::vector<SongSample>& samples);

// Halves the longest sample until all of them fit the card. False when even that cannot make
// them fit.
bool FitCardMemory(std::vector<SongSample>& samples);

// Halves the longest sample once more; false when none can be halved.
bool HalveLongest(std::vector<SongSample>& samples);

// The resampling that `samples` went through, as losses.
void NoteResampling(const std::vector<SongSample>& samples, Losses& losses);

}  // namespace tools
