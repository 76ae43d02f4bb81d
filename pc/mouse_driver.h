// The mouse driver behind interrupt 33h, in screen pixels of the 640x400 screen: reset,
// position and buttons, set position, horizontal and vertical range. The host moves it.
#pragma once
#include <cstdint>

#include "platform/mouse.h"

namespace pc {

// Buttons are latched for the program, which polls: a press and a release that both come
// between two reads of function 3 (a touchpad tap) would otherwise never be seen. A button's
// change is held until a read has answered it; the read after that answers the button as it is
// then. So a tap shows as one read with the button down, several taps between two reads as one,
// and a button held longer is answered as it is, with nothing added.
class MouseDriver {
 public:
  explicit MouseDriver(bool present) : present_(present) {}
  MouseDriver(const MouseDriver&) = delete;
  MouseDriver& operator=(const MouseDriver&) = delete;

  // One call of interrupt 33h. Without a driver, function 0 answers AX = 0 and every other
  // function leaves the registers as they were.
  void Call(platform::MouseRegisters& regs);

  // Host input. Moves are clamped to the range, as the driver does with its own counters.
  void MoveTo(int x, int y);
  void MoveBy(double dx, double dy);
  void SetButton(int button, bool down);  // 0 left, 1 right, 2 middle

  bool present() const { return present_; }
  int x() const { return x_; }
  int y() const { return y_; }
  uint8_t buttons() const { return buttons_; }  // as the host holds them now
  int max_x() const { return max_x_; }
  int max_y() const { return max_y_; }

 private:
  void Clamp();

  bool present_;
  int x_ = 320;
  int y_ = 100;
  double frac_x_ = 0;
  double frac_y_ = 0;
  uint8_t buttons_ = 0;
  uint8_t answered_ = 0;  // the buttons of the last answer to function 3
  uint8_t next_ = 0;      // the buttons of the next answer: a change that no read has answered stays
  int min_x_ = 0;
  int max_x_ = 639;
  int min_y_ = 0;
  int max_y_ = 199;
};

}  // namespace pc
