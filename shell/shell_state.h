// The shell's records and its program-wide state: the two modes, the mouse records and the
// navigation loop's variables, held in one place so that one assignment puts them back.
#pragma once
#include <cstdint>

#include "platform/interrupts.h"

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

struct ShellState {
  // Start-up.
  bool UseMouse = false;
  bool MusicOff = false;
  uint8_t ArticleCount = 0;
  // Input devices.
  MouseStateRecords MouseState;
  platform::InterruptHandler SavedKeyboardVector = nullptr;
  // The navigation loop.
  uint8_t CurrentArticle = 0;
  int16_t LeftColumn = 0;
  int16_t ContentsColumn = 0;
  uint8_t LastScanCode = 0;
  int16_t HotColumn = 0;
  int16_t HotLine = 0;
  int16_t HotSpot = 0;
  int16_t PreviousHotSpot = 0;
  bool HighlightShown = false;
  int16_t HighlightColumn = 0;
  int16_t HighlightLine = 0;
};

extern ShellState Shell;

// The shell as the program is loaded.
void ResetShellState();

}  // namespace vx
