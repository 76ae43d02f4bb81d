// Sample memory on the card: where each instrument's sample lies, and its upload through the
// card's DRAM ports.
#include "sound/sample_memory.h"

#include "platform/interrupts.h"
#include "platform/ports.h"
#include "song/song_store.h"
#include "sound/gf1_driver.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

namespace {

constexpr uint8_t kDramAddressLow = 0x43;
constexpr uint8_t kDramAddressHigh = 0x44;
constexpr uint16_t kDramDataOffset = 0x107;
constexpr uint8_t kSignFlip = 0x80;      // unsigned samples in the song, signed on the card
constexpr uint32_t kTrailingZeros = 11;  // behind every sample, so a voice ends in silence
constexpr int32_t kGapAfterSample = 20;
constexpr int32_t kGapAfterUpload = 128;

int32_t Add32(int32_t a, int64_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// As WriteCardMemory, but the block in main memory holds only `available` bytes: a record
// that claims more than its block holds gets silence (00h on the card) for the missing bytes
// instead of a read past the block.
void WriteCardBytes(const uint8_t* data, uint32_t available, int32_t address, uint32_t count) {
  const uint16_t data_port = static_cast<uint16_t>(CardBasePort + kDramDataOffset);
  uint8_t page = 0;
  WriteRegister8(kDramAddressHigh, 0x00);
  const int32_t last = Add32(address, int64_t{count} + kTrailingZeros - 1);
  const int64_t data_end = int64_t{address} + count;
  for (int64_t a = address; a <= last; ++a) {
    platform::InterruptsDisabled guard;
    const auto a32 = static_cast<uint32_t>(a);
    WriteRegister16(kDramAddressLow, static_cast<uint16_t>(a32 & 0xFFFF));
    const auto p = static_cast<uint8_t>((a32 >> 16) & 0xFF);
    if (p != page) {
      WriteRegister8(kDramAddressHigh, p);
      page = p;
    }
    uint8_t value = 0x00;
    if (a < data_end) {
      const auto i = static_cast<uint64_t>(a - address);
      if (data && i < available) value = data[i] ^ kSignFlip;
    }
    platform::OutPort8(data_port, value);
  }
}

// A loop of two bytes or less (or a negative length) is no loop.
uint8_t DeriveLoopMode(InstrumentRecord& record) {
  record.loop_mode = record.loop_length > 2 ? 1 : 0;
  return record.loop_mode;
}

void FillLoopFields(SampleSlotRecord& slot, InstrumentRecord& record) {
  slot.loop_mode = DeriveLoopMode(record);
  slot.length = static_cast<int32_t>(record.sample_length);
  slot.loop_start = static_cast<int32_t>(record.loop_start);
  slot.loop_length = record.loop_length;
}

}  // namespace

void UploadInstrument(uint16_t n) {
  if (n > 255 || !InstrumentTable[n].record) return;
  const InstrumentEntry& entry = InstrumentTable[n];
  SampleSlotRecord& slot = SampleSlot[n];
  FillLoopFields(slot, *entry.record);
  const int32_t length = slot.length;
  const int32_t start = NextCardAddress / 16 * 16;
  slot.start = start;
  NextCardAddress = Add32(NextCardAddress, int64_t{length} + kGapAfterSample);
  // The comparison is signed, as the length is; the second block takes all the rest.
  const auto first_block = static_cast<int32_t>(FirstSampleBlockBytes);
  if (length <= first_block) {
    WriteCardBytes(entry.sample, entry.sample_bytes, start, static_cast<uint32_t>(length));
  } else {
    WriteCardBytes(entry.sample, entry.sample_bytes, start, FirstSampleBlockBytes);
    WriteCardBytes(entry.sample2, entry.sample2_bytes, Add32(start, first_block),
                   static_cast<uint32_t>(length - first_block));
  }
  NextCardAddress = Add32(NextCardAddress, kGapAfterUpload);
}

void UpdateInstrumentLoop(uint16_t n) {
  if (n > 255 || !InstrumentTable[n].record) return;
  FillLoopFields(SampleSlot[n], *InstrumentTable[n].record);
}

void ResetSampleMemory() { NextCardAddress = 0; }

void WriteCardMemory(const uint8_t* data, int32_t address, uint32_t count) {
  WriteCardBytes(data, count, address, count);
}

}  // namespace vx
