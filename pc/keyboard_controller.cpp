// The keyboard controller.
#include "pc/keyboard_controller.h"

namespace pc {

// Reading port 60h returns the latched byte and clears the full flag, so port 64h reads 1Ch rather
// than 1Dh until LatchNext latches the next byte.
uint8_t KeyboardController::In8(uint16_t port) {
  if (port == 0x60) {
    output_full_ = false;
    return data_;
  }
  if (port == 0x64) return output_full_ ? 0x1D : 0x1C;
  return 0xFF;
}

void KeyboardController::Out8(uint16_t, uint8_t) {}

void KeyboardController::Enqueue(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) queue_.push_back(b);
}

void KeyboardController::LatchNext() {
  // With nothing queued, the data byte and the full flag stay as they were.
  if (queue_.empty()) return;
  data_ = queue_.front();
  queue_.pop_front();
  output_full_ = true;
}

}  // namespace pc
