// Snapshots: the screen through the attribute palette and the DAC, 6-bit components widened.
#include "host/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "host_test_support.h"
#include "pc/machine.h"
#include "platform/ports.h"
#include "platform/video.h"

namespace {

// Holds decoded pixels as three bytes each, rows top to bottom. at() returns the red byte of (x,
// y); for (9, 399) that is index (399 * 640 + 9) * 3.
struct Png {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// If the file cannot be opened, the result has width 0. If decoding fails, the size is kept but
// rgb is emptied, which is why the tests check rgb separately.
Png ReadPng(const std::string& path) {
  Png result;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  // The format is set after begin_read, so libpng converts whatever the file stores to 8-bit RGB,
  // and PNG_IMAGE_SIZE sizes the buffer for that format.
  image.format = PNG_FORMAT_RGB;
  result.width = image.width;
  result.height = image.height;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) result.rgb.clear();
  return result;
}

// Writes one DAC entry: the index goes to port 0x3C8, then red, green and blue go in that order to
// 0x3C9, each a 6-bit value.
void SetDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  platform::OutPort8(0x3C8, index);
  platform::OutPort8(0x3C9, r);
  platform::OutPort8(0x3C9, g);
  platform::OutPort8(0x3C9, b);
}

TEST(Snapshot, ColoursGoThroughTheAttributePaletteAndTheDac) {
  host_test::ScratchFolder folder;
  pc::Machine machine(pc::MachineConfig{});
  pc::MachineScope scope(machine);
  platform::SetVideoMode(platform::kVideoModePlanar);
  platform::OutPort8(0x3D4, 0x09);  // one scan line a row: 400 distinct rows
  platform::OutPort8(0x3D5, 0x00);
  pc::Vga& vga = machine.vga();
  // The test writes the DAC entries that the attribute palette names, not entries 5 and 12. A
  // snapshot that skipped the palette step would then read the wrong colour.
  const uint8_t dac5 = vga.attribute_palette(5);
  const uint8_t dac12 = vga.attribute_palette(12);
  ASSERT_NE(dac5, dac12);
  ASSERT_NE(dac12, 12) << "colour 12 should not be its own DAC entry, or the palette step goes untested";
  // The expected bytes below show the widening from 6 to 8 bits: 63 becomes 255, 1 becomes 4, 32
  // becomes 130, 16 becomes 65 and 47 becomes 190.
  SetDac(dac5, 63, 1, 32);
  SetDac(dac12, 16, 0, 47);
  // Colour 0 is set to black, so unset pixels read 0, 0, 0 whatever the DAC held before.
  SetDac(vga.attribute_palette(0), 0, 0, 0);
  // Colour 5 (planes 0 and 2) at (0, 0); colour 12 (planes 2 and 3) at (9, 399).
  vga.plane(0)[0] = 0x80;
  vga.plane(2)[0] = 0x80;
  // Rows are 80 bytes for 640 pixels, and the high bit is the leftmost pixel. Byte 1 of row 399
  // with bit 0x40 is x = 8 + 1 = 9; bit 0x80 of byte 0 is x = 0.
  vga.plane(2)[399 * 80 + 1] = 0x40;
  vga.plane(3)[399 * 80 + 1] = 0x40;
  // Stored below the screen: not in the picture.
  for (int p = 0; p < 4; ++p) std::memset(vga.plane(p) + 400 * 80, 0xFF, 6 * 80);

  const std::string file = folder / "shot.png";
  ASSERT_EQ(host::WriteSnapshot(vga, file), "");
  const Png png = ReadPng(file);
  ASSERT_EQ(png.width, 640u);
  // The height stays 400 even though the bytes past row 399 are all 0xFF.
  ASSERT_EQ(png.height, 400u);
  ASSERT_FALSE(png.rgb.empty());
  EXPECT_EQ(std::vector<uint8_t>(png.at(0, 0), png.at(0, 0) + 3), (std::vector<uint8_t>{255, 4, 130}));
  EXPECT_EQ(std::vector<uint8_t>(png.at(9, 399), png.at(9, 399) + 3), (std::vector<uint8_t>{65, 0, 190}));
  // The neighbours are black, so each plane bit lit exactly one pixel.
  EXPECT_EQ(std::vector<uint8_t>(png.at(1, 0), png.at(1, 0) + 3), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(png.at(8, 399), png.at(8, 399) + 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(Snapshot, TextModeIsBlack) {
  host_test::ScratchFolder folder;
  pc::Machine machine(pc::MachineConfig{});
  pc::MachineScope scope(machine);
  platform::SetVideoMode(platform::kVideoModePlanar);
  SetDac(machine.vga().attribute_palette(15), 63, 63, 63);
  for (int p = 0; p < 4; ++p) std::memset(machine.vga().plane(p), 0xFF, 400 * 80);
  // The planes are filled again after the mode switch, so the picture must be black because of the
  // mode, not because the planes are empty.
  machine.vga().SetMode(platform::kVideoModeText);
  for (int p = 0; p < 4; ++p) std::memset(machine.vga().plane(p), 0xFF, 400 * 80);

  const std::string file = folder / "text.png";
  ASSERT_EQ(host::WriteSnapshot(machine.vga(), file), "");
  const Png png = ReadPng(file);
  // Even in text mode, the image keeps the planar size of 640 by 400.
  ASSERT_EQ(png.rgb.size(), 640u * 400 * 3);
  size_t lit = 0;
  for (uint8_t c : png.rgb) lit += c != 0;
  EXPECT_EQ(lit, 0u);
}

TEST(Snapshot, AnUnwritablePathIsReported) {
  pc::Machine machine(pc::MachineConfig{});
  // Failure is reported as a non-empty message rather than an exception.
  EXPECT_NE(host::WriteSnapshot(machine.vga(), "/nonexistent-folder/x/shot.png"), "");
}

}  // namespace
