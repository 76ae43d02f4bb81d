// Interrupt vectors and the processor's interrupt flag.
// Vectors 8 (timer) and 9 (keyboard) are the ones the program replaces.
#pragma once
#include <cstdint>

namespace platform {

// An interrupt service routine. It runs with interrupts disabled and must acknowledge the
// interrupt controller itself (or pass on to a handler that does).
using InterruptHandler = void (*)();

constexpr uint8_t kTimerVector = 8;
constexpr uint8_t kKeyboardVector = 9;

InterruptHandler GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, InterruptHandler handler);

// Calls a handler as an interrupt would (flags pushed, far call): used to chain to the
// handler that was installed before.
void CallInterruptHandler(InterruptHandler handler);

// "With interrupts disabled": save the flag, disable, and later restore the saved flag.
// Disabling nests and may happen inside an interrupt handler. No interrupt handler runs
// while interrupts are disabled; never wait for the screen, the mouse or a key meanwhile.
using InterruptState = uint32_t;
InterruptState SaveAndDisableInterrupts();
void RestoreInterrupts(InterruptState saved);

class InterruptsDisabled {
 public:
  InterruptsDisabled() : saved_(SaveAndDisableInterrupts()) {}
  ~InterruptsDisabled() { RestoreInterrupts(saved_); }
  InterruptsDisabled(const InterruptsDisabled&) = delete;
  InterruptsDisabled& operator=(const InterruptsDisabled&) = delete;

 private:
  InterruptState saved_;
};

}  // namespace platform
