// The GF1's loudness scales.
#include "pc/gf1_gain.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pc {

namespace {

constexpr double kStepRatio = 1.002709;  // one step of the volume scale

const std::array<double, 4096>& VolumeGains() {
  static const std::array<double, 4096> table = [] {
    std::array<double, 4096> t{};
    for (int v = 1; v < 4096; ++v) t[v] = std::pow(kStepRatio, v - 4095);
    return t;
  }();
  return table;
}

// Positions 0..14 spread a quarter turn; 15 sits with 14 at the right.
double PanAngle(uint8_t pan) {
  const int p = pan > 14 ? 14 : pan;
  return p * (std::numbers::pi / 2) / 14.0;
}

}  // namespace

double VolumeGain(uint16_t volume12) { return VolumeGains()[volume12 & 0xFFF]; }

double PanGainLeft(uint8_t pan) { return std::cos(PanAngle(pan & 0x0F)); }
double PanGainRight(uint8_t pan) { return std::sin(PanAngle(pan & 0x0F)); }

int32_t SideGain(uint16_t volume_register, double pan_gain) {
  const double g = VolumeGain(volume_register >> 4) * pan_gain;
  return static_cast<int32_t>(std::lround(g * (1 << kGainBits)));
}

}  // namespace pc
