// Reads the GF1 driver's port accesses back as voice operations, for tests that check what
// the player and the driver told the card.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace gf1_trace {

// The accesses with the values of reads blanked: what the card answers is not the driver's.
inline std::vector<pc::PortAccess> Written(const std::vector<pc::PortAccess>& trace) {
  std::vector<pc::PortAccess> out = trace;
  for (pc::PortAccess& a : out)
    if (!a.out) a.value = 0;
  return out;
}

inline pc::PortAccess Out8(uint16_t port, uint8_t value) { return {true, 8, port, value}; }
inline pc::PortAccess Out16(uint16_t port, uint16_t value) { return {true, 16, port, value}; }
inline pc::PortAccess In8(uint16_t port) { return {false, 8, port, 0}; }

// Card byte address from the high and low halves of an address register pair.
inline uint32_t Address(uint16_t high, uint16_t low) { return (uint32_t{high} << 7) | (low >> 9); }

// One line per voice operation on a card at 220h, "v<voice> <what>": "stop", "run",
// "freq=<register value>", "vol=<register value / 128>", "addr=<current>,<loop start>,<end>".
// The double writes of the voice control and the volume count once.
inline std::vector<std::string> VoiceOps(const std::vector<pc::PortAccess>& trace) {
  std::vector<std::string> ops;
  int voice = -1;
  int reg = -1;
  bool second_control = false, second_volume = false;
  uint16_t addr[6] = {};  // registers 02h..05h, 0Ah, 0Bh
  for (const pc::PortAccess& a : trace) {
    if (!a.out) continue;
    const std::string v = "v" + std::to_string(voice) + " ";
    if (a.port == 0x322) {
      voice = a.value & 0x1F;
    } else if (a.port == 0x323) {
      reg = a.value;
    } else if (a.port == 0x325 && reg == 0x00) {
      if (!second_control) ops.push_back(v + (a.value == 0x02 ? "stop" : a.value == 0x08 ? "run" : "ctrl?"));
      second_control = !second_control;
    } else if (a.port == 0x324 && a.width == 16) {
      switch (reg) {
        case 0x01: ops.push_back(v + "freq=" + std::to_string(a.value)); break;
        case 0x09:
          if (!second_volume) ops.push_back(v + "vol=" + std::to_string(a.value / 128));
          second_volume = !second_volume;
          break;
        case 0x02: addr[0] = a.value; break;
        case 0x03: addr[1] = a.value; break;
        case 0x0A: addr[4] = a.value; break;
        case 0x0B: addr[5] = a.value; break;
        case 0x04: addr[2] = a.value; break;
        case 0x05:
          addr[3] = a.value;
          ops.push_back(v + "addr=" + std::to_string(Address(addr[4], addr[5])) + "," +
                        std::to_string(Address(addr[0], addr[1])) + "," + std::to_string(Address(addr[2], addr[3])));
          break;
        default: break;
      }
    }
  }
  return ops;
}

// The frequency register value that the driver writes for hz at 44100 output frames.
inline std::string Freq(int voice, uint32_t hz) {
  return "v" + std::to_string(voice) + " freq=" + std::to_string(2 * ((1024 * hz + 44100) / 88200));
}

}  // namespace gf1_trace
