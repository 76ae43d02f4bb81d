// Sample memory on the card: where each instrument's sample lies, and its upload through the
// card's DRAM ports.
#pragma once
#include <cstdint>

namespace vx {

// Where an instrument's sample lies in card memory and how it loops.
struct SampleSlotRecord {
  int32_t start = 0;        // card address of the first byte
  int32_t length = 0;       // bytes
  int32_t loop_start = 0;   // from the sample's start
  int32_t loop_length = 0;  // bytes
  uint8_t loop_mode = 0;    // 0 play once, 1 loop
};

extern SampleSlotRecord SampleSlot[256];  // by instrument number
extern int32_t NextCardAddress;           // where the next sample is placed (before rounding)

void UploadInstrument(uint16_t n);
void UpdateInstrumentLoop(uint16_t n);
void ResetSampleMemory();
// Writes count bytes, each XOR 80h, from card address `address` on, then 11 zero bytes.
void WriteCardMemory(const uint8_t* data, int32_t address, uint32_t count);

}  // namespace vx
