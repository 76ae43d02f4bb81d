// Title picture and logo band.
#include "tools/issue_pictures.h"

namespace tools {

namespace {

constexpr int kRowBytes = 80;
constexpr int kCentreRow = 220;
constexpr int kHalfRows = 125;  // block rows per half of the title picture
constexpr size_t kTitlePlaneBytes = 20000;
constexpr size_t kLogoPlaneBytes = 7680;

uint8_t Expand6(int c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

// One screen row of colours from plane rows (each 80 bytes, bit 7 the leftmost pixel).
void PlanesToColours(const uint8_t* const planes[], int plane_count, uint8_t* out) {
  for (int x = 0; x < kPictureWidth; ++x) {
    uint8_t colour = 0;
    for (int p = 0; p < plane_count; ++p)
      if (planes[p][x / 8] & (0x80 >> (x % 8))) colour |= static_cast<uint8_t>(1 << p);
    out[x] = colour;
  }
}

}  // namespace

void TitleColour(int colour, uint8_t rgb[3]) {
  rgb[0] = Expand6(4 * colour);
  rgb[1] = Expand6(3 * colour + 15);
  rgb[2] = Expand6(2 * colour + 33);
}

std::vector<uint8_t> TitleScreenColours(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> colours(static_cast<size_t>(kPictureWidth) * kTitleRows);
  for (int y = kTitleTop; y < kTitleTop + kTitleRows; ++y) {
    // The upper half is stored from the centre line upward, the lower half from it downward;
    // the centre line itself comes from the lower half, which is drawn second.
    const int block_row = y < kCentreRow ? kCentreRow - y : kHalfRows + (y - kCentreRow);
    const uint8_t* planes[3];
    for (int p = 0; p < 3; ++p) planes[p] = file.data() + p * kTitlePlaneBytes + block_row * kRowBytes;
    PlanesToColours(planes, 3, colours.data() + static_cast<size_t>(y - kTitleTop) * kPictureWidth);
  }
  return colours;
}

std::vector<uint8_t> LogoScreenColours(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> colours(static_cast<size_t>(kPictureWidth) * kLogoRows);
  for (int y = 0; y < kLogoRows; ++y) {
    const uint8_t* planes[4];
    for (int p = 0; p < 4; ++p) planes[p] = file.data() + p * kLogoPlaneBytes + y * kRowBytes;
    PlanesToColours(planes, 4, colours.data() + static_cast<size_t>(y) * kPictureWidth);
  }
  return colours;
}

std::vector<uint8_t> ColoursToRgb(const std::vector<uint8_t>& colours) {
  std::vector<uint8_t> rgb(colours.size() * 3);
  for (size_t i = 0; i < colours.size(); ++i) TitleColour(colours[i] & 15, &rgb[3 * i]);
  return rgb;
}

}  // namespace tools
