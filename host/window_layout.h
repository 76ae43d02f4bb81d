// The window's arithmetic, apart from SDL: where the screen's picture sits in the window, which
// screen pixel a window point is over, and the largest scale that fits the desktop.
#pragma once

namespace host {

struct PictureRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The picture in a drawing area of out_w x out_h pixels: whole multiples of the screen where
// they fit, else the largest picture that keeps its shape; centred. `shown_h` is 400, or 480
// with the 4:3 correction.
PictureRect FitPicture(int out_w, int out_h, int shown_h);

struct ScreenPixel {
  int x = 0;
  int y = 0;
};

// The screen pixel (0..639, 0..399) under a position in the drawing area (the centre of its
// pixel n is n + 0.5, so that the last one reaches the last screen pixel even in a window
// smaller than the screen); beside the picture (full screen's black bars) is its nearest edge.
ScreenPixel ScreenPixelAt(const PictureRect& picture, double out_x, double out_y);

// The drawing-area point at the centre of a screen pixel: where the desktop pointer goes when
// the mouse is let go.
void PointOfPixel(const PictureRect& picture, int x, int y, double& out_x, double& out_y);

// `requested`, or the largest scale below it whose window fits a desktop area of w x h; 1 at
// the least.
int ScaleThatFits(int requested, int desktop_w, int desktop_h, int shown_h);

}  // namespace host
