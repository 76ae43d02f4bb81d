// The mouse driver: interrupt 33h. The program uses functions 0, 3, 4, 7 and 8.
#pragma once
#include <cstdint>

namespace platform {

struct MouseRegisters {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
};

// Calls interrupt 33h with the registers given; the driver's answer comes back in them.
void MouseInterrupt(MouseRegisters& regs);

}  // namespace platform
