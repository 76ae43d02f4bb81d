// The 8253/8254 interval timer, counter 0: the divisor that sets how often the timer
// interrupt fires (divisor / 1193182 Hz seconds; 0 means 65536).
#pragma once
#include <cstdint>
#include <mutex>

#include "pc/port_bus.h"
#include "pc/time.h"

namespace pc {

class Pit : public PortDevice {
 public:
  Pit() = default;
  Pit(const Pit&) = delete;
  Pit& operator=(const Pit&) = delete;

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // Input clocks per interrupt: 1..65536.
  uint32_t divisor() const;
  Time period() const { return static_cast<Time>(divisor()) * kPitClockUnits; }
  uint8_t mode() const;
  // True once after counter 0 received a new count: the count restarts from then.
  bool TakeReprogrammed();

 private:
  mutable std::mutex mutex_;
  uint32_t divisor_ = 65536;
  uint8_t mode_ = 3;
  uint8_t access_ = 3;  // 1 low byte, 2 high byte, 3 low then high
  bool expect_high_ = false;
  uint8_t low_ = 0;
  bool reprogrammed_ = false;
};

}  // namespace pc
