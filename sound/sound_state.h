// The sound device's records and its program-wide state, held in one place so that one
// assignment puts the driver back as the program is loaded.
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

struct SoundState {
  // The card: 220h until ResetCard stores the configured port; no voices until it sets 14.
  uint16_t CardBasePort = 0x220;
  uint16_t ActiveVoiceCount = 0;
  // Sample memory: each instrument's slot, and where the next sample goes (before rounding).
  SampleSlotRecord SampleSlot[256] = {};
  int32_t NextCardAddress = 0;
};

extern SoundState Sound;

// The driver as the program is loaded.
void ResetSoundState();

}  // namespace vx
