// Port input and output: the program's only way to the PC's devices.
// Every access goes to the machine's port bus and, when asked for, into the port trace.
#pragma once
#include <cstdint>

namespace platform {

void OutPort8(uint16_t port, uint8_t value);
// One 16-bit output: low byte to `port`, high byte to `port + 1`.
void OutPort16(uint16_t port, uint16_t value);
uint8_t InPort8(uint16_t port);

}  // namespace platform
