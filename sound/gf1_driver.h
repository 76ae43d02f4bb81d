// The UltraSound GF1 driver: register access, reset, silence, and control of one voice at a
// time.
#pragma once
#include <cstdint>

namespace vx {

void WriteRegister8(uint8_t reg, uint8_t value);
void WriteRegister16(uint8_t reg, uint16_t value);
uint8_t ReadRegister8(uint8_t reg);
void CardDelay();

void ResetCard(uint16_t base_port);
void SilenceCard();
void SelectVoice(uint16_t voice);
void SetVoiceVolume(uint8_t volume);  // 0..64
void SetVoiceFrequency(uint16_t hz);
void StartVoice(uint16_t instrument, uint16_t hz, uint8_t volume, uint32_t offset);
void StopVoice();

}  // namespace vx
