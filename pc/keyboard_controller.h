// The keyboard controller: port 60h holds the last byte that the keyboard sent (scan code
// set 1), port 64h its status. The host queues bytes; the machine hands them over one at a
// time, each with an IRQ 1.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>

#include "pc/port_bus.h"

namespace pc {

class KeyboardController : public PortDevice {
 public:
  // Until the first key event the port holds the release of the Enter key that started the
  // program.
  static constexpr uint8_t kInitialByte = 0x9C;

  KeyboardController() = default;
  KeyboardController(const KeyboardController&) = delete;
  KeyboardController& operator=(const KeyboardController&) = delete;

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // Bytes as the keyboard sends them (an E0h prefix included).
  void Enqueue(std::initializer_list<uint8_t> bytes);
  void Enqueue(uint8_t byte) { queue_.push_back(byte); }
  bool HasPending() const { return !queue_.empty(); }
  // Moves the next queued byte into the data port (the moment its IRQ 1 is raised).
  void LatchNext();
  uint8_t data() const { return data_; }

 private:
  std::deque<uint8_t> queue_;
  uint8_t data_ = kInitialByte;
  bool output_full_ = false;
};

}  // namespace pc
