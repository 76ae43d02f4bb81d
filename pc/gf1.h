// The UltraSound's GF1 synthesizer as the driver sees it at its base port.
// (Placeholder: answers its ports and renders silence.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "pc/port_bus.h"

namespace pc {

class Gf1 : public PortDevice {
 public:
  explicit Gf1(uint16_t base_port = 0x220) : base_(base_port) {}
  Gf1(const Gf1&) = delete;
  Gf1& operator=(const Gf1&) = delete;

  uint16_t base_port() const { return base_; }
  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // The card's output: `frames` stereo frames of 16-bit samples (left, right), at 44100
  // frames a second. Safe to call from the sound thread while the ports are used elsewhere.
  void Render(int16_t* interleaved, size_t frames);

 private:
  std::mutex mutex_;
  uint16_t base_;
};

}  // namespace pc
