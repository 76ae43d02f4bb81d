// The one current song in memory: header, order list, patterns of packed rows and
// instruments with their samples; the default empty song; release and replacement.
#pragma once
#include <cstdint>

namespace vx {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "song records are little-endian in memory and in files");

#pragma pack(push, 1)
struct SongHeader {
  char magic[4];
  uint8_t text[32];
  char creator[10];
  uint16_t word46;
  uint16_t last_pattern;      // patterns 0 .. this number exist in the file
  uint16_t last_channel;      // the player's channel bound
  uint16_t instrument_count;  // instruments 1 .. this number may exist
  uint16_t tempo;             // not applied by the player
  uint16_t speed;             // not applied by the player
  uint16_t word58;
  uint16_t word60;
  uint8_t reserved[18];
};

struct OrderList {
  char magic[4];
  uint8_t entries[256];  // pattern numbers; 255 ends the list
};

struct PatternBlock {
  char magic[4];
  uint16_t length;    // bytes of packed row data
  uint32_t rows_ref;  // a reference in the original's memory; not used here
};

struct InstrumentRecord {
  char magic[4];
  uint8_t unused4[15];
  uint32_t sample_length;
  uint32_t loop_start;
  int32_t loop_length;
  uint16_t default_volume;
  uint8_t unused33;
  uint8_t loop_mode;  // derived when the instrument is handed to the card
  uint16_t c2_rate;   // Hz at period 428
  uint8_t unused37[32];
  uint32_t sample_ref;  // references in the original's memory; not used here
  uint32_t sample2_ref;
};
#pragma pack(pop)

static_assert(sizeof(SongHeader) == 80);
static_assert(sizeof(OrderList) == 260);
static_assert(sizeof(PatternBlock) == 10);
static_assert(sizeof(InstrumentRecord) == 77);

// A pattern: its descriptor and its row data (descriptor->length bytes).
struct PatternEntry {
  PatternBlock* block = nullptr;
  uint8_t* rows = nullptr;
};

// The bytes of a sample held in its first block; a longer sample keeps the rest in a second
// block, which the upload places on the card right behind the first.
constexpr uint32_t FirstSampleBlockBytes = 64000;

// An instrument: its record, its sample data (the first block holds up to FirstSampleBlockBytes
// of a longer sample; the second block the rest).
struct InstrumentEntry {
  InstrumentRecord* record = nullptr;
  uint8_t* sample = nullptr;
  uint32_t sample_bytes = 0;
  uint8_t* sample2 = nullptr;
  uint32_t sample2_bytes = 0;
};

// The store's program-wide state, in one place so that one assignment puts it back as the
// program is loaded: no song at all, not even the default one (InitSongStore builds that).
struct SongStoreState {
  PatternEntry PatternTable[256] = {};
  InstrumentEntry InstrumentTable[256] = {};  // entries 1..255; 0 means no instrument
  SongHeader* CurrentHeader = nullptr;        // or none
  OrderList* CurrentOrderList = nullptr;      // or none
};

extern SongStoreState SongStore;

inline PatternEntry (&PatternTable)[256] = SongStore.PatternTable;
inline InstrumentEntry (&InstrumentTable)[256] = SongStore.InstrumentTable;
inline SongHeader*& CurrentHeader = SongStore.CurrentHeader;
inline OrderList*& CurrentOrderList = SongStore.CurrentOrderList;

// The store as the program is loaded. What it held belongs to the machine it ran on and is
// forgotten, not released.
void ResetSongStoreState();

void InitSongStore();
void FreeSong();
// The store takes ownership of what it is given (allocated with platform::MemoryAllocate).
void SetHeader(SongHeader* header);
void SetLastChannel(uint16_t n);
void SetOrderList(OrderList* list);
void SetPattern(uint16_t n, PatternBlock* block, uint8_t* rows);
void ClearPattern(uint16_t n);
void SetInstrument(uint16_t n, const InstrumentEntry& entry, bool upload);
void FreeInstrument(uint16_t n);

}  // namespace vx
