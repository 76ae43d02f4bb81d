// The window's arithmetic.
#include "host/window_layout.h"

#include <algorithm>
#include <cmath>

#include "pc/vga.h"

namespace host {

namespace {
// The screen's width and height in pixels; the layout scales the width by the same factor as the
// shown height, while pointer mapping divides by the true screen height.
constexpr int kWidth = pc::Vga::kWidth;
constexpr int kHeight = pc::Vga::kHeight;
}  // namespace

PictureRect FitPicture(int out_w, int out_h, int shown_h) {
  // The largest whole multiple that fits both ways: a 1920x1080 area with shown_h 400 gives min(3,
  // 2) = 2, a 1280x800 picture.
  const int whole = std::min(out_w / kWidth, out_h / shown_h);
  int w = 0, h = 0;
  if (whole >= 1) {
    w = kWidth * whole;
    h = shown_h * whole;
  } else {
    // Too small for one whole screen: the tighter side's fraction scales both sides, and each side
    // keeps at least one pixel.
    const double f = std::min(static_cast<double>(out_w) / kWidth, static_cast<double>(out_h) / shown_h);
    w = std::max(1, static_cast<int>(kWidth * f));
    h = std::max(1, static_cast<int>(shown_h * f));
  }
  // Integer halving of the leftover centres the picture; an odd leftover puts the spare pixel on
  // the right or bottom.
  return PictureRect{(out_w - w) / 2, (out_h - h) / 2, w, h};
}

ScreenPixel ScreenPixelAt(const PictureRect& picture, double out_x, double out_y) {
  // Dividing by the real screen height rather than shown_h maps a 4:3-stretched picture back onto
  // every row; max(1, …) keeps an empty picture from dividing by zero, and the clamp puts points
  // outside the picture on its nearest edge.
  const double x = std::floor((out_x - picture.x) * kWidth / std::max(1, picture.w));
  const double y = std::floor((out_y - picture.y) * kHeight / std::max(1, picture.h));
  return ScreenPixel{static_cast<int>(std::clamp(x, 0.0, kWidth - 1.0)),
                     static_cast<int>(std::clamp(y, 0.0, kHeight - 1.0))};
}

void PointOfPixel(const PictureRect& picture, int x, int y, double& out_x, double& out_y) {
  out_x = picture.x + (x + 0.5) * picture.w / kWidth;
  out_y = picture.y + (y + 0.5) * picture.h / kHeight;
}

int ScaleThatFits(int requested, int desktop_w, int desktop_h, int shown_h) {
  int scale = requested;
  while (scale > 1 && (kWidth * scale > desktop_w || shown_h * scale > desktop_h)) --scale;
  return scale;
}

}  // namespace host
