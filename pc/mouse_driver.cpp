// The mouse driver.
#include "pc/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace pc {

void MouseDriver::Call(platform::MouseRegisters& regs) {
  if (!present_) {
    // Without a driver, only function 0 writes a register: AX = 0.
    if (regs.ax == 0) regs.ax = 0;
    return;
  }
  switch (regs.ax) {
    // Reset sets the range to 640x200, centres the pointer and drops any held button change. It
    // answers AX = FFFFh and BX = 3 buttons.
    case 0x0000:
      min_x_ = 0;
      max_x_ = 639;
      min_y_ = 0;
      max_y_ = 199;
      x_ = 320;
      y_ = 100;
      frac_x_ = frac_y_ = 0;
      answered_ = next_ = buttons_;
      regs.ax = 0xFFFF;
      regs.bx = 3;
      break;
    case 0x0003:
      // The held answer is given, and after that the answer follows the live buttons. A tap
      // between two reads answers down once, then up.
      regs.bx = answered_ = next_;
      next_ = buttons_;
      regs.cx = static_cast<uint16_t>(x_);
      regs.dx = static_cast<uint16_t>(y_);
      break;
    case 0x0004:
      // The int16_t cast makes values such as FFFFh into -1 before clamping.
      x_ = static_cast<int16_t>(regs.cx);
      y_ = static_cast<int16_t>(regs.dx);
      frac_x_ = frac_y_ = 0;
      Clamp();
      break;
    case 0x0007:
      min_x_ = static_cast<int16_t>(regs.cx);
      max_x_ = static_cast<int16_t>(regs.dx);
      // A reversed range is swapped rather than refused.
      if (min_x_ > max_x_) std::swap(min_x_, max_x_);
      Clamp();
      break;
    case 0x0008:
      min_y_ = static_cast<int16_t>(regs.cx);
      max_y_ = static_cast<int16_t>(regs.dx);
      if (min_y_ > max_y_) std::swap(min_y_, max_y_);
      Clamp();
      break;
    default: break;
  }
}

void MouseDriver::Clamp() {
  x_ = std::clamp(x_, min_x_, max_x_);
  y_ = std::clamp(y_, min_y_, max_y_);
}

void MouseDriver::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
  frac_x_ = frac_y_ = 0;
  Clamp();
}

void MouseDriver::MoveBy(double dx, double dy) {
  frac_x_ += dx;
  frac_y_ += dy;
  // The casts truncate toward zero and keep the remainder: two moves of 0.6 give 1 pixel and keep
  // 0.2.
  const int ix = static_cast<int>(frac_x_);
  const int iy = static_cast<int>(frac_y_);
  frac_x_ -= ix;
  frac_y_ -= iy;
  x_ += ix;
  y_ += iy;
  Clamp();
}

// For a press and a release between reads, the press copies the bit into next_. At the release,
// next_ already differs from answered_, so the press stays held.
void MouseDriver::SetButton(int button, bool down) {
  const auto bit = static_cast<uint8_t>(1 << button);
  buttons_ = static_cast<uint8_t>(down ? buttons_ | bit : buttons_ & ~bit);
  // The next answer follows the button unless it already holds a change for the program.
  if ((next_ & bit) == (answered_ & bit)) next_ = static_cast<uint8_t>((next_ & ~bit) | (buttons_ & bit));
}

}  // namespace pc
