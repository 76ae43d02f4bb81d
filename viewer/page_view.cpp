// The page view.
#include "viewer/page_view.h"

#include "platform/dos.h"
#include "platform/video.h"
#include "shell/navigation.h"
#include "viewer/articles.h"
#include "viewer/display.h"
// Last: it poisons the host services for the code below.
#include "platform/seam_guard.h"

namespace vx {

namespace {
constexpr int kPageRows = 240;
constexpr int kColumnBytes = 40;
constexpr int kSlideSteps = 10;
constexpr int kStepBytes = 4;
constexpr int kBarRows = 4;
constexpr int kLineRows = 16;
constexpr int kInvertedBytes = 38;

uint16_t PageRowOffset(int i) { return static_cast<uint16_t>((PageTop + i) * RowBytes); }

void DrawInstant(uint8_t left) {
  const uint8_t* a = ColumnTable[left];
  const uint8_t* b = ColumnTable[left + 1];
  for (int i = 0; i < kPageRows; ++i) {
    CopyToScreen(PageRowOffset(i), a + kColumnBytes * i, kColumnBytes);
    CopyToScreen(static_cast<uint16_t>(PageRowOffset(i) + kColumnBytes), b + kColumnBytes * i, kColumnBytes);
  }
}

// Shows the 80-byte window that begins at byte 4s of the strip of buffers a, b and c.
void DrawSlideStep(const uint8_t* a, const uint8_t* b, const uint8_t* c, int s) {
  const int shift = kStepBytes * s;
  for (int i = 0; i < kPageRows; ++i) {
    const uint16_t row = PageRowOffset(i);
    const int source = kColumnBytes * i;
    CopyToScreen(row, a + source + shift, static_cast<uint32_t>(kColumnBytes - shift));
    CopyToScreen(static_cast<uint16_t>(row + kColumnBytes - shift), b + source, kColumnBytes);
    CopyToScreen(static_cast<uint16_t>(row + 2 * kColumnBytes - shift), c + source, static_cast<uint32_t>(shift));
  }
  WaitVerticalRetrace();
}

// 80 * numerator / denominator to the nearest integer; the page's ratios never fall halfway.
int RoundedShare(int numerator, int denominator) {
  const int twice = 2 * RowBytes * numerator + denominator;
  const int quotient = twice / (2 * denominator);
  // Integer division truncates toward zero; a negative share rounds the other way.
  return (twice < 0 && twice % (2 * denominator) != 0) ? quotient - 1 : quotient;
}
}  // namespace

void ShowColumns(uint8_t left, uint8_t mode) {
  SetPlaneMask(PagePlaneMask);
  switch (mode) {
    case ShowInstant: DrawInstant(left); break;
    case SlideForward:
      for (int s = 1; s <= kSlideSteps; ++s)
        DrawSlideStep(ColumnTable[left], ColumnTable[left + 1], ColumnTable[left + 2], s);
      break;
    case SlideBack:
      for (int s = kSlideSteps - 1; s >= 0; --s)
        DrawSlideStep(ColumnTable[left - 1], ColumnTable[left], ColumnTable[left + 1], s);
      break;
    default: break;
  }
}

void DrawPositionBar() {
  SetPlaneMask(PagePlaneMask);
  // Before any article is loaded there is no column count to divide by: the run-time's
  // division stop, as the original arithmetic would give.
  if (LinkTable[0] == 0) platform::RunTimeError(platform::kErrorDivisionByZero);
  const int start = RoundedShare(LeftColumn - 1, LinkTable[0]);
  for (int row = BarTop; row < BarTop + kBarRows; ++row) {
    const uint16_t offset = static_cast<uint16_t>(row * RowBytes);
    for (int b = 0; b < RowBytes; ++b) platform::VideoStore8(static_cast<uint16_t>(offset + b), 0x00);
    for (int b = 0; b < BarLength; ++b) platform::VideoStore8(static_cast<uint16_t>(offset + start + b), 0xFF);
  }
}

void InvertLine(int16_t column, int16_t line) {
  const int top = PageTop + kLineRows * (line - 1);
  for (int b = 0; b < kInvertedBytes; ++b) {
    for (int r = 0; r < kLineRows; ++r) {
      const uint16_t offset = static_cast<uint16_t>((top + r) * RowBytes + kColumnBytes * column + b);
      SetReadPlane(PagePlane);
      platform::VideoStore8(offset, static_cast<uint8_t>(~platform::VideoLoad8(offset)));
    }
  }
}

}  // namespace vx
