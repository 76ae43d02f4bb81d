// The keyboard and the mouse, as the navigation loop polls them.
#pragma once
#include <cstdint>

#include "platform/interrupts.h"
#include "shell/shell_state.h"

namespace vx {

inline MouseStateRecords& MouseState = Shell.MouseState;
// The keyboard handler that InstallKeyboardHandler replaced.
inline platform::InterruptHandler& SavedKeyboardVector = Shell.SavedKeyboardVector;

void KeyboardInterruptHandler();
void InstallKeyboardHandler();
void RestoreKeyboardHandler();
uint8_t ReadScanCode();
bool IsKeyDown();
bool ResetMouse();
void SetMouseRange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
void ReadMouse();
void SetMousePosition(int16_t x, int16_t y);

}  // namespace vx
