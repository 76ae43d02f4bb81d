// The GF1 synthesizer.
#include "pc/gf1.h"

#include <cstring>

namespace pc {

uint8_t Gf1::In8(uint16_t) { return 0; }
void Gf1::Out8(uint16_t, uint8_t) {}

void Gf1::Render(int16_t* interleaved, size_t frames) { std::memset(interleaved, 0, frames * 2 * sizeof(int16_t)); }

}  // namespace pc
