// The mouse driver behind interrupt 33h, in screen pixels of the 640x400 screen: reset,
// position and buttons, set position, horizontal and vertical range. The host moves it.
#pragma once
#include <cstdint>

#include "platform/mouse.h"

namespace pc {

// Buttons are latched for the program, which polls: a press and a release that both come
// between two reads of function 3 (a touchpad tap) would otherwise never be seen. A button's
// change is held until a read has answered it and a new frame has begun; then the reads
// follow the button again. A button held longer than that is answered as it is.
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
  // A retrace began. Every read within one frame answers a held change alike, so that a
  // second look at the mouse in the same frame (the machine's check for a waiting poll)
  // cannot take a click away from the program.
  void NewFrame();

  bool present() const { return present_; }
  int x() const { return x_; }
  int y() const { return y_; }
  uint8_t buttons() const { return buttons_; }  // as the host holds them now
  int min_x() const { return min_x_; }
  int max_x() const { return max_x_; }
  int min_y() const { return min_y_; }
  int max_y() const { return max_y_; }

 private:
  void Clamp();
  // Holds the buttons whose state differs from the last answer and are not held yet.
  void HoldChanges();
  uint8_t Answer();

  bool present_;
  int x_ = 320;
  int y_ = 100;
  double frac_x_ = 0;
  double frac_y_ = 0;
  uint8_t buttons_ = 0;
  uint8_t answered_ = 0;     // the buttons of the last answer to function 3
  uint8_t held_mask_ = 0;    // buttons whose change is held for the program
  uint8_t held_values_ = 0;  // their held state
  uint8_t held_seen_ = 0;    // held buttons that a read has answered
  int min_x_ = 0;
  int max_x_ = 639;
  int min_y_ = 0;
  int max_y_ = 199;
};

}  // namespace pc
