// Sample memory on the card: where each instrument's sample lies, and its upload.
#pragma once
#include <cstdint>

namespace vx {

void UploadInstrument(uint16_t n);
void UpdateInstrumentLoop(uint16_t n);
void ResetSampleMemory();

}  // namespace vx
