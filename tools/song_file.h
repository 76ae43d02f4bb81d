// Song files of the reader's own format: writing one from its parts, and the structural check
// that pack makes before it copies one into an issue.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "song/song_store.h"

namespace tools {

struct SongInstrument {
  vx::InstrumentRecord record{};  // sample_length is set from `sample` when written
  std::vector<uint8_t> sample;    // unsigned 8-bit, silence at 80h
};

struct SongParts {
  vx::SongHeader header{};  // counts are set from the parts when written
  vx::OrderList order{};
  std::vector<std::vector<uint8_t>> patterns;  // packed rows of patterns 0.., 64 rows each
  std::vector<SongInstrument> instruments;     // instruments 1..; an empty record is absent
};

// A header and order list with the default magics and words, ready to fill.
SongParts NewSong(const std::string& name);

// The file: header, order list, position tables, then the chunks on 16-byte boundaries.
std::vector<uint8_t> SongFileBytes(SongParts song);

// Throws PackFault(file, 0, "byte N: ...") at the first structural fault.
void CheckSongFile(const std::string& file, const std::vector<uint8_t>& bytes);

}  // namespace tools
