// The master 8259 interrupt controller: which interrupt request is in service, and the
// non-specific end of interrupt that a handler writes to port 20h.
#pragma once
#include <cstdint>
#include <mutex>

#include "pc/port_bus.h"

namespace pc {

class Pic : public PortDevice {
 public:
  Pic() = default;
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // A device raises its request line. True when the interrupt is taken now (it is then in
  // service until an end of interrupt); false while the same request is still in service
  // or masked.
  bool Raise(int irq);
  bool InService(int irq) const;
  uint32_t end_of_interrupt_count() const;

 private:
  mutable std::mutex mutex_;
  uint8_t in_service_ = 0;
  uint8_t mask_ = 0;
  uint32_t eoi_count_ = 0;
};

}  // namespace pc
