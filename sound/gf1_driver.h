// The UltraSound GF1 driver: register access, reset, silence, and control of one voice at a
// time.
#pragma once
#include <cstdint>

#include "sound/sound_state.h"

namespace vx {

// The card's I/O base port: 220h until ResetCard stores the configured one.
inline uint16_t& CardBasePort = Sound.CardBasePort;
// Voices the card plays (14 after ResetCard); it sets the output rate.
inline uint16_t& ActiveVoiceCount = Sound.ActiveVoiceCount;
// The card's logarithmic volume / 128 for the volumes 0..64.
extern const uint16_t VolumeTable[65];
// Output frames a second for 14..32 active voices.
extern const uint16_t OutputRateTable[19];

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

void WriteVoiceControl(uint8_t value);
void SetVoiceVolumeRaw(uint16_t value);
// Card byte addresses: current, loop start and end of the selected voice.
void SetVoiceAddresses(int32_t current, int32_t loop_start, int32_t end);
void SetActiveVoices(uint16_t n);

}  // namespace vx
