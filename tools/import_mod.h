// Tracker modules of the ProTracker family (M.K., M!K!, FLT4, xCHN, xxCH) converted into the
// magazine's song format: notes, commands, instruments and samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/song_writer.h"

namespace tools {

struct ModConversion {
  SongImage image;
  // What could not be carried over exactly, one short item each ("tremolo (7xy) x3").
  std::vector<std::string> losses;
};

// Converts a module's bytes. Returns false with `error` set (without the file's name) when
// the bytes are not a module of the family or are cut short.
bool ConvertModule(const std::vector<uint8_t>& module, ModConversion& out, std::string& error);

// The note of PeriodTable nearest to an Amiga period; 0 for period 0.
uint8_t NoteOfPeriod(uint16_t period);

// The C-2 rate of a sample with the given finetune (-8..7, eighths of a semitone).
uint16_t RateOfFinetune(int finetune);

}  // namespace tools
