// The GF1's loudness scales: the logarithmic volume register and the pan positions, turned
// into the fixed-point gains that the mixer multiplies sample values by.
#pragma once
#include <cstdint>

namespace pc {

// Gains are fractions of full scale in 1/32768 steps.
constexpr int kGainBits = 15;

// The gain of a 12-bit volume (register 09h bits 15..4): 1.0 at 4095, each step below it
// 0.0235 dB quieter (256 steps a halving), and 0 silent.
double VolumeGain(uint16_t volume12);

// Constant-power gains of pan position 0 (left) .. 15 (right); 7 is the centre.
double PanGainLeft(uint8_t pan);
double PanGainRight(uint8_t pan);

// The fixed-point gain of a voice side: volume register value and pan side gain combined.
int32_t SideGain(uint16_t volume_register, double pan_gain);

}  // namespace pc
