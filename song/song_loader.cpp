// The song file loader: reads a song file into the song store.
#include "song/song_loader.h"

#include <cstring>
#include <string>

#include "platform/dos.h"
#include "song/song_store.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

namespace {

// Header (80 bytes) and order list (260 bytes) come first, so the position tables start at byte
// 340.
constexpr uint32_t kPositionTablesAt = sizeof(SongHeader) + sizeof(OrderList);  // 340
// Chunk positions count 16-byte units: position 3 is byte 48.
constexpr uint32_t kChunkUnit = 16;
constexpr uint16_t kHighestNumber = 255;

// What the check of a song file found: the header, the order list and the chunk positions,
// or the reason why the file cannot be loaded.
struct SongFileLayout {
  SongHeader header;
  OrderList order_list;
  // Slot 0 is never read into, so instrument n sits at index n; slots past the count stay 0 from
  // the memset.
  uint16_t instrument_positions[256];  // by instrument number 1..I; 0 = absent
  uint16_t pattern_positions[256];     // by pattern number 0..P
  std::string fault;
};

// False on a failed seek, a failed read or a short read alike.
bool ReadAt(platform::FileHandle file, uint32_t offset, void* buffer, uint32_t count) {
  uint32_t actual = 0;
  if (platform::FileSeek(file, offset) != 0) return false;
  if (platform::FileRead(file, buffer, count, actual) != 0) return false;
  return actual == count;
}

// Bytes(1) gives "1 byte", Bytes(2) "2 bytes".
std::string Bytes(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// Reads what the file announces and checks every count, position and length against the
// file's size and the store's tables, so that the load itself can only succeed.
bool CheckSongFile(platform::FileHandle file, SongFileLayout& layout) {
  uint32_t size = 0;
  if (platform::FileSize(file, size) != 0) {
    layout.fault = "its size cannot be read";
    return false;
  }
  const std::string file_size = " (the file has " + Bytes(size) + ")";
  if (size < kPositionTablesAt || !ReadAt(file, 0, &layout.header, sizeof(SongHeader)) ||
      !ReadAt(file, sizeof(SongHeader), &layout.order_list, sizeof(OrderList))) {
    layout.fault = "it ends inside the header or the order list" + file_size;
    return false;
  }
  const uint16_t instruments = layout.header.instrument_count;
  const uint16_t last_pattern = layout.header.last_pattern;
  // Counts above 255 would index past the 256-entry tables, so they are refused before any table
  // is read.
  if (instruments > kHighestNumber) {
    layout.fault = "instrument count " + std::to_string(instruments) + " is above 255";
    return false;
  }
  if (last_pattern > kHighestNumber) {
    layout.fault = "last pattern number " + std::to_string(last_pattern) + " is above 255";
    return false;
  }
  // For example, 3 instruments and last pattern 2 give 6 + 6 = 12 bytes, so the tables end at byte
  // 352.
  const uint32_t table_bytes = 2u * instruments + 2u * (last_pattern + 1u);
  std::memset(layout.instrument_positions, 0, sizeof(layout.instrument_positions));
  std::memset(layout.pattern_positions, 0, sizeof(layout.pattern_positions));
  if (size < kPositionTablesAt + table_bytes ||
      !ReadAt(file, kPositionTablesAt, &layout.instrument_positions[1], 2u * instruments) ||
      !ReadAt(file, kPositionTablesAt + 2u * instruments, layout.pattern_positions, 2u * (last_pattern + 1u))) {
    layout.fault = "it ends inside the position tables" + file_size;
    return false;
  }

  for (uint16_t n = 0; n <= last_pattern; ++n) {
    // Counted in 64 bits, so position times 16 plus a length of up to four billion bytes cannot
    // wrap before the comparison with the size.
    const uint64_t at = uint64_t{layout.pattern_positions[n]} * kChunkUnit;
    const std::string what = "pattern " + std::to_string(n) + " at byte " + std::to_string(at);
    PatternBlock block;
    if (at + sizeof(PatternBlock) > size || !ReadAt(file, static_cast<uint32_t>(at), &block, sizeof(block))) {
      layout.fault = what + " lies past the end of the file" + file_size;
      return false;
    }
    // Both the 10-byte descriptor and the length bytes of packed rows behind it must lie inside
    // the file.
    if (at + sizeof(PatternBlock) + block.length > size) {
      layout.fault = what + ": its " + Bytes(block.length) + " of row data run past the end of the file" + file_size;
      return false;
    }
  }

  for (uint16_t n = 1; n <= instruments; ++n) {
    // A zero position marks an absent instrument, skipped here just as LoadSong skips it.
    if (layout.instrument_positions[n] == 0) continue;
    const uint64_t at = uint64_t{layout.instrument_positions[n]} * kChunkUnit;
    const std::string what = "instrument " + std::to_string(n) + " at byte " + std::to_string(at);
    InstrumentRecord record;
    if (at + sizeof(InstrumentRecord) > size || !ReadAt(file, static_cast<uint32_t>(at), &record, sizeof(record))) {
      layout.fault = what + " lies past the end of the file" + file_size;
      return false;
    }
    if (at + sizeof(InstrumentRecord) + record.sample_length > size) {
      layout.fault =
          what + ": its sample of " + Bytes(record.sample_length) + " runs past the end of the file" + file_size;
      return false;
    }
  }
  return true;
}

template <typename Record>
Record* NewRecord(const Record& from) {
  // The store releases records with platform::MemoryRelease, so the copy must live in memory from
  // platform::MemoryAllocate.
  auto* record = static_cast<Record*>(platform::MemoryAllocate(sizeof(Record)));
  std::memcpy(record, &from, sizeof(Record));
  return record;
}

// Reads from wherever the file stands, so callers seek first and read the blocks in file order.
uint8_t* ReadBlock(platform::FileHandle file, uint32_t bytes) {
  auto* block = static_cast<uint8_t*>(platform::MemoryAllocate(bytes));
  uint32_t actual = 0;
  platform::FileRead(file, block, bytes, actual);
  return block;
}

// The row bytes are read straight after the descriptor, the layout that CheckSongFile measured.
void LoadPattern(platform::FileHandle file, uint16_t n, uint16_t position) {
  platform::FileSeek(file, uint32_t{position} * kChunkUnit);
  auto* block = static_cast<PatternBlock*>(platform::MemoryAllocate(sizeof(PatternBlock)));
  uint32_t actual = 0;
  platform::FileRead(file, block, sizeof(PatternBlock), actual);
  uint8_t* rows = ReadBlock(file, block->length);
  SetPattern(n, block, rows);
}

void LoadInstrument(platform::FileHandle file, uint16_t n, uint16_t position) {
  platform::FileSeek(file, uint32_t{position} * kChunkUnit);
  InstrumentEntry entry;
  entry.record = static_cast<InstrumentRecord*>(platform::MemoryAllocate(sizeof(InstrumentRecord)));
  uint32_t actual = 0;
  platform::FileRead(file, entry.record, sizeof(InstrumentRecord), actual);
  const uint32_t length = entry.record->sample_length;
  // A sample of 100000 bytes is split into 64000 bytes in the first block and 36000 in the second,
  // read right behind it.
  entry.sample_bytes = length > FirstSampleBlockBytes ? FirstSampleBlockBytes : length;
  entry.sample = ReadBlock(file, entry.sample_bytes);
  if (length > FirstSampleBlockBytes) {
    entry.sample2_bytes = length - FirstSampleBlockBytes;
    entry.sample2 = ReadBlock(file, entry.sample2_bytes);
  }
  SetInstrument(n, entry, true);
}

void Refuse(std::string_view file_name, const std::string& reason) {
  // Nothing of the file stays: the song is empty and plays nothing.
  FreeSong();
  // The file's name and the reason from CheckSongFile are joined into a single report.
  platform::ReportToHost("Song file " + std::string(file_name) + " not loaded: " + reason);
}

}  // namespace

// The whole file is checked before the store is touched; a refused file leaves an empty song
// rather than a mix of old and new parts.
void LoadSong(std::string_view file_name) {
  platform::FileHandle file = 0;
  if (platform::FileOpenReadOnly(file_name, file) != 0) {
    Refuse(file_name, "it cannot be opened");
    return;
  }
  SongFileLayout layout;
  if (!CheckSongFile(file, layout)) {
    platform::FileClose(file);
    Refuse(file_name, layout.fault);
    return;
  }

  // SetHeader also sets the player's channel bound from the header's last_channel.
  SetHeader(NewRecord(layout.header));
  SetOrderList(NewRecord(layout.order_list));
  // Every pattern from 0 to last_pattern is loaded, each replacing whatever the store held under
  // that number.
  for (uint16_t n = 0; n <= layout.header.last_pattern; ++n) LoadPattern(file, n, layout.pattern_positions[n]);
  for (uint16_t n = 1; n <= layout.header.instrument_count; ++n) {
    if (layout.instrument_positions[n] != 0) LoadInstrument(file, n, layout.instrument_positions[n]);
  }
  platform::FileClose(file);
}

}  // namespace vx
