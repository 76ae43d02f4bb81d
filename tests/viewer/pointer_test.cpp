// The mouse pointer: drawn from the screen under it, and put back byte for byte.
#include "viewer/pointer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pc/machine.h"
#include "shell/input_devices.h"
#include "viewer/display.h"

namespace {

using Planes = std::array<std::vector<uint8_t>, 4>;

// Copies all four planes whole, kPlaneBytes each.
Planes Snapshot(const pc::Vga& vga) {
  Planes planes;
  for (int p = 0; p < 4; ++p) planes[p] = std::vector<uint8_t>(vga.plane(p), vga.plane(p) + pc::Vga::kPlaneBytes);
  return planes;
}

// The pattern differs by plane and by byte, so a restore from the wrong place or plane shows up.
void FillPlanes(pc::Vga& vga) {
  for (int p = 0; p < 4; ++p)
    for (uint32_t i = 0; i < pc::Vga::kPlaneBytes; ++i)
      vga.plane(p)[i] = static_cast<uint8_t>(i * 7 + p * 61 + (i >> 8));
}

// The byte of plane p holding pixel column `byte` of row `row`, with the 16-bit wrap.
uint16_t Offset(int row, int byte) { return static_cast<uint16_t>(80 * row + byte); }

struct Position {
  int16_t x;
  int16_t y;
};

class PointerTest : public ::testing::TestWithParam<Position> {};

// The pointer is drawn at the parameter, then current is moved elsewhere before restoring. The
// restore must therefore go by the position saved when drawing. Every plane must come back byte
// for byte, and the map mask must end at 8.
TEST_P(PointerTest, DrawingAndRestoringLeavesAllFourPlanesAsTheyWere) {
  pc::Machine machine(pc::MachineConfig{});
  FillPlanes(machine.vga());
  const Planes before = Snapshot(machine.vga());
  const Position at = GetParam();
  Planes drawn;
  machine.Run([&] {
    vx::InitPointer();
    vx::MouseState.current = {at.x, at.y, 0};
    vx::SavePointerBackground();
    vx::BuildPointerImage();
    vx::DrawPointer();
    drawn = Snapshot(machine.vga());
    vx::MouseState.current = {static_cast<int16_t>(at.x + 100), static_cast<int16_t>(at.y - 50), 1};
    vx::RestorePointerBackground();
  });
  EXPECT_EQ(Snapshot(machine.vga()), before);
  EXPECT_NE(drawn, before);
  EXPECT_EQ(machine.vga().map_mask(), 8);
}

// Positions at the corners, partly or wholly left or right of the 640 pixels, and near the bottom
// where the arrow's 16 rows run past row 400.
INSTANTIATE_TEST_SUITE_P(Positions, PointerTest,
                         ::testing::Values(Position{0, 0}, Position{317, 200}, Position{630, 390}, Position{0, 390},
                                           Position{-304, 120}, Position{656, 120}, Position{-3, 40},
                                           Position{-304, 390}, Position{656, 390}));

// For every offset within a byte, the arrow lands on pixel x and every arrow pixel is colour 15.
TEST(PointerImage, ArrowPixelsAreColourFifteenAndTheRestIsTheScreen) {
  const uint8_t shape[16] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF, 0x1C, 0x1C, 0x0E, 0x0E, 0x07, 0x07, 0, 0};
  // x from 200 to 207 puts the arrow at every bit offset within byte 25.
  for (int16_t x = 200; x < 208; ++x) {
    pc::Machine machine(pc::MachineConfig{});
    FillPlanes(machine.vga());
    const Planes before = Snapshot(machine.vga());
    machine.Run([&] {
      vx::InitPointer();
      vx::MouseState.current = {x, 150, 0};
      vx::SavePointerBackground();
      vx::BuildPointerImage();
      vx::DrawPointer();
    });
    const int k = x % 8;
    for (int r = 0; r < 16; ++r) {
      // For x = 203, k is 3 and a row of 0xFF becomes 0x1FE0: 0x1F is ORed into byte 25 and 0xE0
      // into byte 26.
      const uint16_t arrow = static_cast<uint16_t>(shape[r] << (8 - k));  // left byte high
      const uint8_t left_ink = static_cast<uint8_t>(arrow >> 8);
      const uint8_t right_ink = static_cast<uint8_t>(arrow);
      for (int p = 0; p < 4; ++p) {
        const uint16_t o = Offset(150 + r, x / 8);
        // Colour 15 sets the ink bits in all four planes.
        EXPECT_EQ(machine.vga().plane(p)[o], before[p][o] | left_ink) << "x " << x << " row " << r;
        EXPECT_EQ(machine.vga().plane(p)[o + 1], before[p][o + 1] | right_ink) << "x " << x << " row " << r;
        // The saved background keeps the left byte in the low half and the right byte in the high
        // half of each 16-bit word.
        EXPECT_EQ(vx::PointerBackground[p][r], before[p][o] | before[p][o + 1] << 8);
      }
    }
    // At offset 0 the arrow has no bits in the right byte, so the image's high half is the
    // screen's byte 26 unchanged.
    if (k == 0) {
      for (int r = 0; r < 16; ++r)
        for (int p = 0; p < 4; ++p) EXPECT_EQ(vx::PointerImage[p][r] >> 8, before[p][Offset(150 + r, 26)]);
    }
    // DrawPointer records the position it drew at as previous.
    EXPECT_EQ(vx::MouseState.previous.x, x);
    EXPECT_EQ(vx::MouseState.previous.y, 150);
  }
}

TEST(PointerImage, TheAreaBelowTheScreenIsDrawnIntoTheHiddenRows) {
  // The planes are never filled here, so the only set bits are the arrow's.
  pc::Machine machine(pc::MachineConfig{});
  machine.Run([&] {
    vx::InitPointer();
    vx::MouseState.current = {80, 390, 0};
    vx::SavePointerBackground();
    vx::BuildPointerImage();
    vx::DrawPointer();
  });
  // Row 13 of the arrow (07h) lies on row 403, below the 400 displayed rows.
  for (int p = 0; p < 4; ++p) EXPECT_EQ(machine.vga().plane(p)[Offset(403, 10)], 0x07) << p;
}

TEST(PointerImage, DrawingAndRestoringUseTheCurrentAndPreviousPositions) {
  pc::Machine machine(pc::MachineConfig{});
  FillPlanes(machine.vga());
  const Planes before = Snapshot(machine.vga());
  machine.Run([&] {
    vx::InitPointer();
    vx::MouseState.current = {40, 40, 2};
    vx::SavePointerBackground();
    vx::BuildPointerImage();
    vx::DrawPointer();
    // The buttons are carried into previous along with the position.
    EXPECT_EQ(vx::MouseState.previous.buttons, 2);
    vx::MouseState.current = {400, 300, 0};
    vx::RestorePointerBackground();
  });
  EXPECT_EQ(Snapshot(machine.vga()), before);
}

}  // namespace
