// Song files in the magazine's own format: rows packed channel by channel, and the file laid
// out from its parts: header, order list, position tables, chunks on 16-byte positions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "song/song_store.h"

namespace tools {

// One channel's cell of a row, before packing. 0 means no note and no instrument; 255 means
// no volume and no command.
struct RowCell {
  uint8_t note = 0;
  uint8_t instrument = 0;
  uint8_t volume = 255;
  uint8_t command = 255;
  uint8_t parameter = 0;
};

// Appends one entry for `channel` (0..31) unless the cell holds nothing.
void AppendEntry(std::vector<uint8_t>& rows, uint8_t channel, const RowCell& cell);

// Appends one packed row: an entry for every channel whose cell holds something, then the
// row's closing zero byte. Channels above 31 cannot be named and are left out.
void PackRow(std::vector<uint8_t>& rows, const std::vector<RowCell>& cells);

struct SongInstrument {
  bool present = true;            // an absent instrument gets position 0 in the file
  vx::InstrumentRecord record{};  // sample_length is set from `sample` when written
  std::vector<uint8_t> sample;    // unsigned 8-bit, silence at 80h, as the song file holds it
};

struct SongImage {
  vx::SongHeader header{};  // last pattern and instrument count are set from the parts when written
  vx::OrderList order{};
  std::vector<std::vector<uint8_t>> patterns;  // packed row data of patterns 0..n-1, 64 rows each
  std::vector<SongInstrument> instruments;     // instruments 1..n
};

// A header and an order list as a fresh song has them: the default creator tag and words,
// no patterns, no instruments; the order list all end markers.
SongImage EmptySongImage();

// A fresh song with its name, of one channel until told otherwise.
SongImage NewSong(const std::string& name);

// An instrument record with the given loop and rates; the loop mode is left 0 (the card's
// upload derives it).
vx::InstrumentRecord MakeInstrumentRecord(uint32_t sample_length, uint32_t loop_start, int32_t loop_length,
                                          uint16_t default_volume, uint16_t c2_rate);

// The file's bytes. The header's last pattern and instrument count are set from the image.
// Returns false with `problem` set when the image does not fit the format (no pattern, more
// than 256 patterns or 255 instruments, row data over 65535 bytes, a chunk beyond the
// reach of the 16-bit positions) or the card (samples beyond its memory).
bool WriteSongFile(const SongImage& image, std::vector<uint8_t>& file, std::string& problem);

// The file's bytes for a song put together by hand, padded to a whole 16 bytes: no pattern
// stands for one empty pattern, an instrument with neither sample nor C-2 rate is absent, and
// a record without its magic gets it. Throws std::invalid_argument with the problem when the
// song does not fit the format.
std::vector<uint8_t> SongFileBytes(SongImage song);

// The card's sample memory, and what each sample takes of it beyond its own bytes: its
// placement rounds down to 16 bytes and leaves room behind it. A song whose samples need more
// cannot be played.
constexpr uint64_t kCardMemoryBytes = 1048576;
constexpr uint64_t kCardBytesPerSample = 148;
constexpr uint64_t CardBytesOfSample(uint64_t length) { return length + kCardBytesPerSample; }

// The byte offset at which the next chunk may start, after `used` bytes of file: the chunk
// positions count 16-byte units.
inline uint32_t NextChunkOffset(uint32_t used) { return (used + 15) & ~15u; }
constexpr uint32_t kLastChunkOffset = 65535u * 16u;

}  // namespace tools
