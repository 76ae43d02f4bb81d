// The keyboard and the mouse, as the navigation loop polls them.
#pragma once
#include <cstdint>

namespace vx {

struct MouseRecord {
  int16_t x = 0;
  int16_t y = 0;
  uint8_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};
struct MouseStateRecords {
  MouseRecord current;
  MouseRecord previous;
};
extern MouseStateRecords MouseState;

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
