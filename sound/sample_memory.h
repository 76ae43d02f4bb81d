// Sample memory on the card: where each instrument's sample lies, and its upload through the
// card's DRAM ports.
#pragma once
#include <cstdint>

#include "sound/sound_state.h"

namespace vx {

inline SampleSlotRecord (&SampleSlot)[256] = Sound.SampleSlot;  // by instrument number
inline int32_t& NextCardAddress = Sound.NextCardAddress;        // where the next sample goes (before rounding)

void UploadInstrument(uint16_t n);
void UpdateInstrumentLoop(uint16_t n);
void ResetSampleMemory();
// Writes count bytes, each XOR 80h, from card address `address` on, then 11 zero bytes.
void WriteCardMemory(const uint8_t* data, int32_t address, uint32_t count);

}  // namespace vx
