// The title sequence.
#include "viewer/title.h"

#include "platform/dos.h"
#include "viewer/data_file.h"
#include "viewer/display.h"
// Last: it poisons the host services for the code below.
#include "platform/seam_guard.h"

namespace vx {

namespace {
constexpr uint32_t kLogoPlaneBytes = 7680;      // 96 rows
constexpr uint32_t kPicturePlaneBytes = 20000;  // 250 rows, two halves of 125
constexpr int kPictureHalfRows = 125;
constexpr int kCentreRow = 220;
constexpr int kFadeSteps = 64;
constexpr uint8_t kFadeGreen = 15;
constexpr uint8_t kFadeBlue = 32;

void ShowLogoBand() {
  platform::FileHandle logo = OpenDataFile("DATA.004");
  auto* block = static_cast<uint8_t*>(platform::MemoryAllocate(kLogoPlaneBytes));
  for (int p = 0; p < 4; ++p) {
    SetPlaneMask(static_cast<uint8_t>(1 << p));
    ReadDataFile(logo, block, kLogoPlaneBytes);
    CopyToScreen(0, block, kLogoPlaneBytes);
  }
  platform::MemoryRelease(block, kLogoPlaneBytes);
  CloseDataFile(logo);
}

void SetTitlePalette() {
  for (int i = 0; i < 16; ++i)
    SetDacEntry(ColourMap[i], static_cast<uint8_t>(4 * i), static_cast<uint8_t>(3 * i + 15),
                static_cast<uint8_t>(2 * i + 33));
}

// The picture opens from its centre line, one row up and one row down per frame.
void RevealPicture() {
  platform::FileHandle picture = OpenDataFile("DATA.003");
  uint8_t* planes[3];
  for (auto& block : planes) block = static_cast<uint8_t*>(platform::MemoryAllocate(kPicturePlaneBytes));
  for (auto* block : planes) ReadDataFile(picture, block, kPicturePlaneBytes);
  for (int j = 0; j < kPictureHalfRows; ++j) {
    for (int p = 0; p < 3; ++p) {
      SetPlaneMask(static_cast<uint8_t>(1 << p));
      CopyToScreen(static_cast<uint16_t>((kCentreRow - j) * RowBytes), planes[p] + RowBytes * j, RowBytes);
      CopyToScreen(static_cast<uint16_t>((kCentreRow + j) * RowBytes), planes[p] + RowBytes * (kPictureHalfRows + j),
                   RowBytes);
    }
    WaitVerticalRetrace();
  }
  for (auto* block : planes) platform::MemoryRelease(block, kPicturePlaneBytes);
  CloseDataFile(picture);
}
}  // namespace

void FadeInBackground() {
  for (int i = 0; i < kFadeSteps; ++i) {
    SetDacEntry(0, 0, static_cast<uint8_t>(kFadeGreen * i / (kFadeSteps - 1)),
                static_cast<uint8_t>(kFadeBlue * i / (kFadeSteps - 1)));
    WaitVerticalRetrace();
  }
}

void RunTitleSequence() {
  // Every entry shows the faded background first, so the logo stays hidden while it is drawn.
  for (int i = 1; i <= 255; ++i) SetDacEntry(static_cast<uint8_t>(i), 0, kFadeGreen, kFadeBlue);
  ShowLogoBand();
  SetTitlePalette();
  RevealPicture();
}

}  // namespace vx
