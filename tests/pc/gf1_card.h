// Drives a GF1 through its ports the way a driver does, for the card's tests and benchmark:
// register writes, sample uploads, and voices set playing.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/gf1.h"

namespace gf1_test {

// Addresses in whole bytes unless a name says otherwise.
class Gf1Card {
 public:
  explicit Gf1Card(pc::PortDevice& ports, uint16_t base = 0x220) : ports_(ports), base_(base) {}

  void Reg8(uint8_t reg, uint8_t value) {
    ports_.Out8(base_ + 0x103, reg);
    ports_.Out8(base_ + 0x105, value);
  }
  void Reg16(uint8_t reg, uint16_t value) {
    ports_.Out8(base_ + 0x103, reg);
    ports_.Out16(base_ + 0x104, value);
  }
  uint8_t Read8(uint8_t reg) {
    ports_.Out8(base_ + 0x103, reg);
    return ports_.In8(base_ + 0x105);
  }
  uint16_t Read16(uint8_t reg) {
    ports_.Out8(base_ + 0x103, reg);
    return ports_.In16(base_ + 0x104);
  }
  void Select(int voice) { ports_.Out8(base_ + 0x102, static_cast<uint8_t>(voice)); }

  // The chip running with its output on, `voices` active.
  void Start(int voices = 14) {
    Reg8(0x4C, 0x07);
    Reg8(0x0E, static_cast<uint8_t>(((voices - 1) & 0x1F) | 0x60));
  }

  void Poke(uint32_t address, const std::vector<int8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const uint32_t a = address + static_cast<uint32_t>(i);
      Reg16(0x43, static_cast<uint16_t>(a & 0xFFFF));
      Reg8(0x44, static_cast<uint8_t>(a >> 16));
      ports_.Out8(base_ + 0x107, static_cast<uint8_t>(bytes[i]));
    }
  }

  // An address register pair (high register number given) set to `address_512`, an address
  // in 1/512 bytes.
  void SetAddress(uint8_t high_reg, uint32_t address_512) {
    Reg16(high_reg, static_cast<uint16_t>(address_512 >> 16));
    Reg16(static_cast<uint8_t>(high_reg + 1), static_cast<uint16_t>(address_512 & 0xFFFF));
  }

  // Sets the selected voice going: current, loop start and end in bytes, frequency control
  // value, volume register value, voice control value.
  void Play(int voice, uint32_t current, uint32_t loop_start, uint32_t end, uint16_t frequency, uint16_t volume,
            uint8_t control) {
    Select(voice);
    Reg8(0x00, 0x02);
    SetAddress(0x02, loop_start << 9);
    SetAddress(0x0A, current << 9);
    SetAddress(0x04, end << 9);
    Reg16(0x01, frequency);
    Reg16(0x09, volume);
    Reg8(0x00, control);
  }

  static std::vector<int16_t> Render(pc::Gf1& gf1, size_t frames) {
    std::vector<int16_t> out(2 * frames);
    gf1.Render(out.data(), frames);
    return out;
  }

 private:
  pc::PortDevice& ports_;
  uint16_t base_;
};

}  // namespace gf1_test
