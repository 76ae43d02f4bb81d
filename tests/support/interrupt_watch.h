// A stand-in for a device's ports that notes, for every write, whether the writing thread had
// interrupts disabled: how tests see that register writes are made as one critical section.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace interrupt_watch {

class InterruptWatch : public pc::PortDevice {
 public:
  explicit InterruptWatch(pc::Machine& machine) : machine_(machine) {}
  uint8_t In8(uint16_t) override { return 0xFF; }
  void Out8(uint16_t port, uint8_t) override { writes.push_back({port, !machine_.InterruptsEnabledHere()}); }
  struct Write {
    uint16_t port;
    bool interrupts_off;
  };
  std::vector<Write> writes;

 private:
  pc::Machine& machine_;
};

}  // namespace interrupt_watch
