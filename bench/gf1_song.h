// The song the card's mixing benchmarks play: fourteen looped voices at different pitches and
// volumes, as the reader's songs keep the card busy (native and browser benchmarks alike).
#pragma once
#include <cstdint>
#include <vector>

#include "pc/gf1.h"
#include "pc/gf1_card.h"

namespace gf1_bench {

constexpr int kVoices = 14;

// Fourteen samples of different lengths and loops, at different pitches and volumes.
inline void SetUpSong(pc::Gf1& gf1) {
  gf1_test::Gf1Card card(gf1);
  card.Start(kVoices);
  uint32_t seed = 12345;
  uint32_t address = 0;
  for (int v = 0; v < kVoices; ++v) {
    const uint32_t length = 2000 + 1500 * v;
    std::vector<int8_t> bytes(length);
    for (int8_t& b : bytes) {
      seed = seed * 1103515245 + 12345;
      b = static_cast<int8_t>(seed >> 24);
    }
    card.Poke(address, bytes);
    const uint16_t frequency = static_cast<uint16_t>(2 * (60 + 97 * v));  // 0.1 .. 2.6 bytes a frame
    const uint16_t volume = static_cast<uint16_t>(0xC000 + 0x0280 * v);
    card.Play(v, address, address + length / 3, address + length, frequency, volume, 0x08);
    address += length + 32;
  }
}

}  // namespace gf1_bench
