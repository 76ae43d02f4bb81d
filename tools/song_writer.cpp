// Song files in the magazine's own format: packed rows and the layout of the file.
#include "tools/song_writer.h"

#include <cstring>
#include <stdexcept>

namespace tools {

namespace {

constexpr int kRowsPerPattern = 64;

// Overwrites two bytes already in place, low byte first: 1234h becomes 34h, 12h.
void Put16(std::vector<uint8_t>& file, size_t at, uint16_t v) {
  file[at] = static_cast<uint8_t>(v);
  file[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Copies the record's in-memory bytes as they are, so the file layout is exactly the struct's
// layout.
template <typename Record>
void Append(std::vector<uint8_t>& file, const Record& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  file.insert(file.end(), bytes, bytes + sizeof(Record));
}

}  // namespace

// The low 5 bits carry the channel, and each group of fields adds a flag bit. On channel 2, note
// 49 with instrument 1 and volume and command both 255 gives 22h, 31h, 01h.
void AppendEntry(std::vector<uint8_t>& rows, uint8_t channel, const RowCell& cell) {
  uint8_t flag = static_cast<uint8_t>(channel & 0x1F);
  if (cell.note != 0 || cell.instrument != 0) flag |= 0x20;
  if (cell.volume != 255) flag |= 0x40;
  if (cell.command != 255) flag |= 0x80;
  // A cell with nothing in it writes no entry. On channel 0 its flag would be 0, which ends the
  // row.
  if ((flag & 0xE0) == 0) return;
  rows.push_back(flag);
  if (flag & 0x20) {
    rows.push_back(cell.note);
    rows.push_back(cell.instrument);
  }
  if (flag & 0x40) rows.push_back(cell.volume);
  if (flag & 0x80) {
    rows.push_back(cell.command);
    rows.push_back(cell.parameter);
  }
}

void PackRow(std::vector<uint8_t>& rows, const std::vector<RowCell>& cells) {
  // Cells past the 32nd are dropped, and the trailing 0 ends the row even when it has no entries.
  for (size_t c = 0; c < cells.size() && c < 32; ++c) AppendEntry(rows, static_cast<uint8_t>(c), cells[c]);
  rows.push_back(0);
}

SongImage EmptySongImage() {
  SongImage image;
  vx::SongHeader& h = image.header;
  std::memcpy(h.magic, "KWVh", 4);
  std::memcpy(h.creator, "Quorbex000", 10);
  h.word46 = 1;
  h.last_pattern = 0;
  h.last_channel = 3;
  h.instrument_count = 0;
  h.tempo = 125;
  h.speed = 6;
  h.word58 = 64;
  h.word60 = 64;
  std::memcpy(image.order.magic, "KWVp", 4);
  // Every entry 255 makes the order list empty, which the song check refuses until at least one
  // position is filled in.
  std::memset(image.order.entries, 255, sizeof image.order.entries);
  return image;
}

SongImage NewSong(const std::string& name) {
  SongImage song = EmptySongImage();
  vx::SongHeader& h = song.header;
  // The name is cut to the size of the text field, with no terminator added when it fills the
  // field.
  std::memcpy(h.text, name.data(), name.size() < sizeof h.text ? name.size() : sizeof h.text);
  h.last_channel = 0;
  return song;
}

vx::InstrumentRecord MakeInstrumentRecord(uint32_t sample_length, uint32_t loop_start, int32_t loop_length,
                                          uint16_t default_volume, uint16_t c2_rate) {
  vx::InstrumentRecord r{};
  std::memcpy(r.magic, "KWVi", 4);
  r.sample_length = sample_length;
  r.loop_start = loop_start;
  r.loop_length = loop_length;
  r.default_volume = default_volume;
  r.c2_rate = c2_rate;
  return r;
}

// The header's pattern and instrument counts are set from the parts, overriding the image's. On
// failure `problem` is set and `file` holds only what was written up to that point.
bool WriteSongFile(const SongImage& image, std::vector<uint8_t>& file, std::string& problem) {
  const size_t pattern_count = image.patterns.size();
  const size_t instrument_count = image.instruments.size();
  if (pattern_count == 0 || pattern_count > 256) {
    problem = "a song holds 1 to 256 patterns, not " + std::to_string(pattern_count);
    return false;
  }
  if (instrument_count > 255) {
    problem = "a song holds at most 255 instruments, not " + std::to_string(instrument_count);
    return false;
  }
  vx::SongHeader header = image.header;
  header.last_pattern = static_cast<uint16_t>(pattern_count - 1);
  header.instrument_count = static_cast<uint16_t>(instrument_count);

  file.clear();
  Append(file, header);
  Append(file, image.order);
  const size_t instrument_table = file.size();
  file.resize(file.size() + 2 * instrument_count, 0);
  const size_t pattern_table = file.size();
  file.resize(file.size() + 2 * pattern_count, 0);

  // Pads the file to the next chunk offset. Tables store offset/16 in 16 bits, so a chunk past
  // kLastChunkOffset could not be named.
  auto start_chunk = [&](const char* what, size_t n) -> bool {
    const uint32_t at = NextChunkOffset(static_cast<uint32_t>(file.size()));
    if (at > kLastChunkOffset) {
      problem = std::string(what) + " " + std::to_string(n) + " would start past byte " +
                std::to_string(kLastChunkOffset) + ", beyond the reach of the file's positions";
      return false;
    }
    file.resize(at, 0);
    return true;
  };

  for (size_t n = 0; n < pattern_count; ++n) {
    const std::vector<uint8_t>& rows = image.patterns[n];
    // The descriptor's length field is 16 bits, hence the 65535 limit.
    if (rows.size() > 0xFFFF) {
      problem = "pattern " + std::to_string(n) + " has " + std::to_string(rows.size()) +
                " bytes of row data, more than 65535";
      return false;
    }
    if (!start_chunk("pattern", n)) return false;
    Put16(file, pattern_table + 2 * n, static_cast<uint16_t>(file.size() / 16));
    vx::PatternBlock block{};
    std::memcpy(block.magic, "KWVp", 4);
    block.length = static_cast<uint16_t>(rows.size());
    Append(file, block);
    file.insert(file.end(), rows.begin(), rows.end());
  }
  // The card's memory is checked before any instrument chunk is written, counting present
  // instruments only.
  uint64_t card_bytes = 0;
  for (const SongInstrument& instrument : image.instruments)
    if (instrument.present) card_bytes += CardBytesOfSample(instrument.sample.size());
  if (card_bytes > kCardMemoryBytes) {
    problem = "the samples need " + std::to_string(card_bytes) + " bytes of the card's memory, more than its " +
              std::to_string(kCardMemoryBytes);
    return false;
  }
  for (size_t i = 0; i < instrument_count; ++i) {
    const SongInstrument& instrument = image.instruments[i];
    if (!instrument.present) continue;
    if (!start_chunk("instrument", i + 1)) return false;
    // Position 0 means "absent": a chunk never starts at byte 0, the header lies there.
    Put16(file, instrument_table + 2 * i, static_cast<uint16_t>(file.size() / 16));
    vx::InstrumentRecord record = instrument.record;
    // The stored sample length always comes from the sample bytes, not from the record.
    record.sample_length = static_cast<uint32_t>(instrument.sample.size());
    Append(file, record);
    file.insert(file.end(), instrument.sample.begin(), instrument.sample.end());
  }
  return true;
}

// Taken by value so that defaults can be filled in. A song with no patterns gets one of 64 empty
// rows plus a spare zero byte. An instrument with no sample and a c2 rate of 0 becomes absent, and
// an all-zero magic is given the instrument magic.
std::vector<uint8_t> SongFileBytes(SongImage song) {
  if (song.patterns.empty()) song.patterns.push_back(std::vector<uint8_t>(kRowsPerPattern + 1, 0));
  for (SongInstrument& instrument : song.instruments) {
    if (instrument.sample.empty() && instrument.record.c2_rate == 0) instrument.present = false;
    if (std::memcmp(instrument.record.magic, "\0\0\0\0", 4) == 0) std::memcpy(instrument.record.magic, "KWVi", 4);
  }
  std::vector<uint8_t> file;
  std::string problem;
  if (!WriteSongFile(song, file, problem)) throw std::invalid_argument(problem);
  // Pads the end of the file up to the next chunk offset.
  file.resize(NextChunkOffset(static_cast<uint32_t>(file.size())), 0);
  return file;
}

}  // namespace tools
