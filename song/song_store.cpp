// The one current song in memory: header, order list, patterns of packed rows and
// instruments with their samples; the default empty song; release and replacement.
#include "song/song_store.h"

#include <cstring>

#include "platform/dos.h"
#include "player/player_control.h"
#include "player/row_decoder.h"
#include "sound/sample_memory.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

SongStoreState SongStore;

namespace {

constexpr uint16_t kDefaultRowBytes = 65;  // 64 empty rows and a spare byte
constexpr uint8_t kEndOfOrder = 255;

// Numbers outside the tables are ignored rather than written past them.
bool IsPatternNumber(uint16_t n) { return n <= 255; }
bool IsInstrumentNumber(uint16_t n) { return n >= 1 && n <= 255; }

void ReleaseHeader() {
  if (CurrentHeader) platform::MemoryRelease(CurrentHeader, sizeof(SongHeader));
  CurrentHeader = nullptr;
}

void ReleaseOrderList() {
  if (CurrentOrderList) platform::MemoryRelease(CurrentOrderList, sizeof(OrderList));
  CurrentOrderList = nullptr;
}

}  // namespace

void ResetSongStoreState() { SongStore = SongStoreState{}; }

void InitSongStore() {
  for (auto& entry : PatternTable) entry = PatternEntry{};
  for (auto& entry : InstrumentTable) entry = InstrumentEntry{};
  CurrentHeader = nullptr;
  CurrentOrderList = nullptr;

  ReleaseOrderList();
  auto* list = static_cast<OrderList*>(platform::MemoryAllocate(sizeof(OrderList)));
  std::memset(list, kEndOfOrder, sizeof(OrderList));
  std::memcpy(list->magic, "KWVp", 4);
  CurrentOrderList = list;

  auto* header = static_cast<SongHeader*>(platform::MemoryAllocate(sizeof(SongHeader)));
  std::memset(header, 0, sizeof(SongHeader));
  std::memcpy(header->magic, "KWVh", 4);
  std::memcpy(header->creator, "Quorbex000", 10);
  header->word46 = 1;
  header->last_pattern = 1;
  header->last_channel = 1;
  header->instrument_count = 0;
  header->tempo = 125;
  header->speed = 6;
  header->word58 = 64;
  header->word60 = 64;
  CurrentHeader = header;

  CurrentOrderList->entries[0] = 0;

  // The default pattern is not handed to the player and the default header not passed
  // through SetHeader: until a song is loaded, starting the song plays nothing.
  ClearPattern(0);
  auto* block = static_cast<PatternBlock*>(platform::MemoryAllocate(sizeof(PatternBlock)));
  std::memset(block, 0, sizeof(PatternBlock));
  std::memcpy(block->magic, "KWVp", 4);
  block->length = kDefaultRowBytes;
  auto* rows = static_cast<uint8_t*>(platform::MemoryAllocate(kDefaultRowBytes));
  std::memset(rows, 0, kDefaultRowBytes);
  PatternTable[0] = PatternEntry{block, rows};
}

void FreeSong() {
  for (uint16_t n = 0; n <= 255; ++n) ClearPattern(n);
  for (uint16_t n = 1; n <= 255; ++n) FreeInstrument(n);
  ReleaseHeader();
  ReleaseOrderList();
  ResetSampleMemory();
}

void SetHeader(SongHeader* header) {
  ReleaseHeader();
  CurrentHeader = header;
  if (header) SetLastChannel(header->last_channel);
}

void SetLastChannel(uint16_t n) {
  ChannelBound = n;
  if (CurrentHeader) CurrentHeader->last_channel = n;
}

void SetOrderList(OrderList* list) {
  ReleaseOrderList();
  CurrentOrderList = list;
}

void SetPattern(uint16_t n, PatternBlock* block, uint8_t* rows) {
  if (!IsPatternNumber(n)) return;
  if (PatternTable[n].block != block) ClearPattern(n);
  PatternTable[n] = PatternEntry{block, block ? rows : nullptr};
  if (block) RegisterPatternRows(static_cast<uint8_t>(n), rows, block->length);
}

void ClearPattern(uint16_t n) {
  if (!IsPatternNumber(n)) return;
  PatternEntry& entry = PatternTable[n];
  if (!entry.block) return;
  // The player must never read rows that are gone: a later song that does not define this
  // pattern then finds no rows for it.
  ForgetPatternRows(static_cast<uint8_t>(n));
  if (entry.rows) platform::MemoryRelease(entry.rows, entry.block->length);
  platform::MemoryRelease(entry.block, sizeof(PatternBlock));
  entry = PatternEntry{};
}

void SetInstrument(uint16_t n, const InstrumentEntry& entry, bool upload) {
  if (!IsInstrumentNumber(n)) return;
  FreeInstrument(n);
  InstrumentTable[n] = entry;
  if (upload) {
    UploadInstrument(n);
  } else {
    UpdateInstrumentLoop(n);
  }
}

void FreeInstrument(uint16_t n) {
  if (!IsInstrumentNumber(n)) return;
  InstrumentEntry& entry = InstrumentTable[n];
  if (!entry.record) return;
  if (entry.sample) platform::MemoryRelease(entry.sample, entry.sample_bytes);
  if (entry.sample2) platform::MemoryRelease(entry.sample2, entry.sample2_bytes);
  platform::MemoryRelease(entry.record, sizeof(InstrumentRecord));
  entry = InstrumentEntry{};
}

}  // namespace vx
