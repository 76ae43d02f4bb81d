// The window's arithmetic: the picture's place, the screen pixel under the desktop pointer
// (the edges reach 0 and 639), and the scale that fits the desktop.
#include "host/window_layout.h"

#include <gtest/gtest.h>

namespace {

struct PointCase {
  const char* name;
  int out_w, out_h, shown_h;  // the drawing area and the shown height
  double x, y;                // a position in the drawing area (a pixel's centre is +0.5)
  int px, py;                 // the screen pixel under it
};

class PointerPixel : public testing::TestWithParam<PointCase> {};

TEST_P(PointerPixel, IsTheScreenPixelUnderThePoint) {
  const PointCase& c = GetParam();
  const host::ScreenPixel p = host::ScreenPixelAt(host::FitPicture(c.out_w, c.out_h, c.shown_h), c.x, c.y);
  EXPECT_EQ(p.x, c.px);
  EXPECT_EQ(p.y, c.py);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointerPixel,
                         testing::Values(PointCase{"ScaleOneTopLeft", 640, 400, 400, 0.5, 0.5, 0, 0},
                                         PointCase{"ScaleOneBottomRight", 640, 400, 400, 639.5, 399.5, 639, 399},
                                         PointCase{"ScaleTwoMiddle", 1280, 800, 400, 401.5, 301.5, 200, 150},
                                         PointCase{"ScaleTwoRightEdge", 1280, 800, 400, 1279.5, 799.5, 639, 399},
                                         // 4:3: 480 rows shown for 400.
                                         PointCase{"AspectTwo", 1280, 960, 480, 200.5, 288.5, 100, 120},
                                         PointCase{"AspectBottom", 1280, 960, 480, 0.5, 959.5, 0, 399},
                                         // Full screen 1920x1080: the picture 1280x800 at (320, 140), black bars
                                         // around it; beside it counts as the nearest edge.
                                         PointCase{"LetterboxLeftBar", 1920, 1080, 400, 10, 540, 0, 200},
                                         PointCase{"LetterboxRightBar", 1920, 1080, 400, 1919, 540, 639, 200},
                                         PointCase{"LetterboxTopBar", 1920, 1080, 400, 960, 0, 320, 0},
                                         PointCase{"LetterboxInside", 1920, 1080, 400, 320 + 2 * 100, 140 + 2 * 50, 100,
                                                   50},
                                         // A window made smaller than the screen: the picture shrinks, shape kept.
                                         PointCase{"ShrunkTopLeft", 480, 300, 400, 0.5, 0.5, 0, 0},
                                         PointCase{"ShrunkBottomRight", 480, 300, 400, 479.5, 299.5, 639, 399},
                                         PointCase{"ShrunkMiddle", 480, 300, 400, 240, 150, 320, 200}),
                         [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

TEST(WindowLayout, WholeMultiplesWhereTheyFit) {
  const host::PictureRect r = host::FitPicture(1920, 1080, 480);
  EXPECT_EQ(r.w, 1280);
  EXPECT_EQ(r.h, 960);
  EXPECT_EQ(r.x, 320);
  EXPECT_EQ(r.y, 60);
}

TEST(WindowLayout, AReleasedPointerGoesBackOverItsPixel) {
  const host::PictureRect r = host::FitPicture(1920, 1080, 480);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{630, 390}, std::pair{17, 203}}) {
    double ox = 0, oy = 0;
    host::PointOfPixel(r, x, y, ox, oy);
    const host::ScreenPixel p = host::ScreenPixelAt(r, ox, oy);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
  }
}

TEST(WindowLayout, TheLargestScaleThatFitsTheDesktop) {
  EXPECT_EQ(host::ScaleThatFits(2, 1920, 1080, 400), 2);
  EXPECT_EQ(host::ScaleThatFits(5, 1920, 1080, 400), 2);
  EXPECT_EQ(host::ScaleThatFits(3, 1920, 1200, 400), 3);
  EXPECT_EQ(host::ScaleThatFits(3, 1920, 1200, 480), 2);
  EXPECT_EQ(host::ScaleThatFits(16, 3840, 2160, 480), 4);
  EXPECT_EQ(host::ScaleThatFits(4, 800, 600, 400), 1);
  EXPECT_EQ(host::ScaleThatFits(2, 320, 200, 400), 1);  // never below 1
}

}  // namespace
