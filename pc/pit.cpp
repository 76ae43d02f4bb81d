// The interval timer.
#include "pc/pit.h"

namespace pc {

// Reads of the counters always return 0.
uint8_t Pit::In8(uint16_t) { return 0; }

void Pit::Out8(uint16_t port, uint8_t value) {
  std::lock_guard lock(mutex_);
  if (port == 0x43) {
    // Bits 7-6 choose the counter, and only counter 0 is kept.
    if ((value >> 6) != 0) return;  // counters 1 and 2 are not wired to anything here
    const uint8_t access = (value >> 4) & 3;
    // The latch command leaves the access mode and mode unchanged.
    if (access == 0) return;  // counter latch command
    access_ = access;
    mode_ = (value >> 1) & 7;
    // High-byte-only access takes its single byte as the high byte. Low-then-high access starts
    // again at the low byte.
    expect_high_ = access_ == 2;
    return;
  }
  if (port != 0x40) return;
  auto load = [&](uint32_t count) {
    // A count of 0 stands for 65536. High-byte access with 12h loads 1200h.
    divisor_ = count == 0 ? 65536 : count;
    reprogrammed_ = true;
  };
  switch (access_) {
    case 1: load(value); break;
    case 2: load(uint32_t{value} << 8); break;
    default:
      if (!expect_high_) {
        low_ = value;
        expect_high_ = true;
      } else {
        expect_high_ = false;
        load(low_ | (uint32_t{value} << 8));
      }
  }
}

uint32_t Pit::divisor() const {
  std::lock_guard lock(mutex_);
  return divisor_;
}

uint8_t Pit::mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

bool Pit::TakeReprogrammed() {
  // Reading clears the flag, so each new count is reported once.
  std::lock_guard lock(mutex_);
  const bool r = reprogrammed_;
  reprogrammed_ = false;
  return r;
}

}  // namespace pc
