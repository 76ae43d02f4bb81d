// The mouse pointer.
#include "viewer/pointer.h"

#include "platform/video.h"
#include "shell/input_devices.h"
#include "viewer/display.h"
// Last: it poisons the host services for the code below.
#include "platform/seam_guard.h"

namespace vx {

namespace {
constexpr uint8_t kArrow[16] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF,
                                0x1C, 0x1C, 0x0E, 0x0E, 0x07, 0x07, 0x00, 0x00};
constexpr int kRows = 16;
constexpr int kPlanes = 4;

// Row r of the pointer area at (x, y); the arithmetic is 16-bit and wraps, so positions off
// the screen's width still land inside the planes.
uint16_t AreaOffset(int16_t x, int16_t y, int r) { return static_cast<uint16_t>(RowBytes * (y + r) + x / 8); }

void LoadArea(uint16_t (&rows)[4][16], int16_t x, int16_t y) {
  for (int p = 0; p < kPlanes; ++p) {
    SetReadPlane(static_cast<uint8_t>(p));
    for (int r = 0; r < kRows; ++r) rows[p][r] = platform::VideoLoad16(AreaOffset(x, y, r));
  }
}

void StoreArea(const uint16_t (&rows)[4][16], int16_t x, int16_t y) {
  for (int p = 0; p < kPlanes; ++p) {
    SetPlaneMask(static_cast<uint8_t>(1 << p));
    for (int r = 0; r < kRows; ++r) platform::VideoStore16(AreaOffset(x, y, r), rows[p][r]);
  }
  SetPlaneMask(PagePlaneMask);
}
}  // namespace

void InitPointer() {
  for (int r = 0; r < kRows; ++r) PointerShape[r] = kArrow[r];
}

void SavePointerBackground() { LoadArea(PointerBackground, MouseState.current.x, MouseState.current.y); }

void BuildPointerImage() {
  LoadArea(PointerImage, MouseState.current.x, MouseState.current.y);
  // x mod 8 keeps the sign of x, as the 16-bit arithmetic does, so the shift is 1..15.
  const int k = MouseState.current.x % 8;
  for (int p = 0; p < kPlanes; ++p) {
    for (int r = 0; r < kRows; ++r) {
      const uint32_t m = static_cast<uint32_t>(PointerShape[r]) << (8 - k);
      const uint16_t left = static_cast<uint16_t>((m >> 8) & 0xFF);
      const uint16_t right = static_cast<uint16_t>(m & 0xFF);
      PointerImage[p][r] = static_cast<uint16_t>(PointerImage[p][r] | left | right << 8);
    }
  }
}

void DrawPointer() {
  MouseState.previous = MouseState.current;
  StoreArea(PointerImage, MouseState.current.x, MouseState.current.y);
}

void RestorePointerBackground() { StoreArea(PointerBackground, MouseState.previous.x, MouseState.previous.y); }

}  // namespace vx
