// The UltraSound's GF1 synthesizer at its base port: 1 MB of sample memory and 32 voices,
// mixed into the host's 44100 Hz stereo output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pc/gf1_voice.h"
#include "pc/port_bus.h"

namespace pc {

// What tests may look at of one voice. Addresses in 1/512 bytes (20 integer, 9 fraction bits).
struct Gf1VoiceView {
  uint8_t control = 0;
  uint16_t frequency = 0;
  uint16_t volume = 0;
  uint8_t pan = 0;
  uint32_t current = 0;
  uint32_t loop_start = 0;
  uint32_t end = 0;
};

// The ports at base + 0 .. 0Fh and base + 100h .. 10Fh. The program's accesses (main thread
// and timer interrupt) and Render (sound thread) meet under one lock, held for one register
// access or one block of frames.
class Gf1 : public PortDevice {
 public:
  explicit Gf1(uint16_t base_port = 0x220);
  Gf1(const Gf1&) = delete;
  Gf1& operator=(const Gf1&) = delete;

  uint16_t base_port() const { return base_; }
  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;
  uint16_t In16(uint16_t port) override;
  void Out16(uint16_t port, uint16_t value) override;

  // The card's output: `frames` stereo frames of 16-bit samples (left, right), at 44100
  // frames a second. Safe to call from the sound thread while the ports are used elsewhere.
  void Render(int16_t* interleaved, size_t frames);

  // ---- Test view ----
  Gf1VoiceView voice(int number);
  int8_t memory(uint32_t address);
  int active_voices();
  uint32_t output_rate_hz();
  uint8_t reset_register();

 private:
  enum Port : uint16_t {
    kMixControl = 0x000,
    kIrqStatus = 0x006,
    kVoiceSelect = 0x102,
    kRegisterSelect = 0x103,
    kDataLow = 0x104,
    kDataHigh = 0x105,
    kDramData = 0x107,
  };

  static bool Is16BitRegister(uint8_t reg);
  // 16-bit registers as their 16 bits; 8-bit registers in the high byte, where they are read.
  uint16_t ReadRegister(uint8_t reg) const;
  // `mask` tells which bytes of the value the access wrote.
  void WriteRegister(uint8_t reg, uint16_t value, uint16_t mask);
  void WriteVoiceRegister(Gf1Voice& v, uint8_t reg, uint16_t value);
  void WriteGlobalRegister(uint8_t reg, uint8_t value);
  void UpdateStep(Gf1Voice& v) const;
  void UpdateGain(Gf1Voice& v) const;
  void MixBlock(int32_t* mix, size_t frames);

  std::mutex mutex_;
  uint16_t base_;
  std::vector<int8_t> memory_;
  uint64_t memory_generation_ = 1;  // moves on with every write to memory_
  Gf1Voice voices_[32];
  uint8_t voice_select_ = 0;
  uint8_t register_select_ = 0;
  uint8_t mix_control_ = 0x0B;
  uint32_t dram_address_ = 0;
  uint8_t reset_ = 0;
  uint8_t active_voices_register_ = 0x0D;
  int active_voices_ = 14;
  uint32_t output_rate_hz_ = 44100;
};

}  // namespace pc
