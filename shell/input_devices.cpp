// The keyboard and the mouse, as the navigation loop polls them.
#include "shell/input_devices.h"

#include "platform/interrupts.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/seam_guard.h"

namespace vx {

namespace {

constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kReleaseBit = 0x80;

uint16_t Reg(int16_t value) { return static_cast<uint16_t>(value); }

}  // namespace

// Only acknowledges: the byte stays readable at the port for the loop, and no key reaches
// the BIOS's buffer or its shift states while the graphics screen is up.
void KeyboardInterruptHandler() {
  (void)platform::InPort8(kKeyboardData);
  platform::OutPort8(kPicCommand, kEndOfInterrupt);
}

void InstallKeyboardHandler() {
  SavedKeyboardVector = platform::GetInterruptVector(platform::kKeyboardVector);
  platform::SetInterruptVector(platform::kKeyboardVector, &KeyboardInterruptHandler);
}

void RestoreKeyboardHandler() { platform::SetInterruptVector(platform::kKeyboardVector, SavedKeyboardVector); }

uint8_t ReadScanCode() { return platform::InPort8(kKeyboardData); }

bool IsKeyDown() { return platform::InPort8(kKeyboardData) < kReleaseBit; }

bool ResetMouse() {
  platform::MouseRegisters regs;
  regs.ax = 0x0000;
  platform::MouseInterrupt(regs);
  return regs.ax != 0;
}

void SetMouseRange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  platform::MouseRegisters regs;
  regs.ax = 0x0007;
  regs.cx = Reg(xmin);
  regs.dx = Reg(xmax);
  platform::MouseInterrupt(regs);
  regs = platform::MouseRegisters{};
  regs.ax = 0x0008;
  regs.cx = Reg(ymin);
  regs.dx = Reg(ymax);
  platform::MouseInterrupt(regs);
}

void ReadMouse() {
  platform::MouseRegisters regs;
  regs.ax = 0x0003;
  platform::MouseInterrupt(regs);
  MouseState.current.x = static_cast<int16_t>(regs.cx);
  MouseState.current.y = static_cast<int16_t>(regs.dx);
  MouseState.current.buttons = static_cast<uint8_t>(regs.bx & 0xFF);
}

void SetMousePosition(int16_t x, int16_t y) {
  platform::MouseRegisters regs;
  regs.ax = 0x0004;
  regs.cx = Reg(x);
  regs.dx = Reg(y);
  platform::MouseInterrupt(regs);
}

}  // namespace vx
