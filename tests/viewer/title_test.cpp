// The title sequence on a machine: the fade, the logo band, the palette and the picture that
// opens from its centre line.
#include "viewer/title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/screen.h"
#include "support/viewer_issue_files.h"
#include "viewer/display.h"

namespace {

uint8_t LogoByte(int plane, int i) { return static_cast<uint8_t>(i * 3 + plane * 50 + i / 80); }
// Never zero, so a revealed row can be told from a dark one.
uint8_t PictureByte(int plane, int block_row, int b) {
  return static_cast<uint8_t>((block_row * 7 + b * 13 + plane * 91) | 0x01);
}

// Four planes of 7680 bytes each, which is 96 rows of 80. Bytes past 30720 are 0xEE, and no plane
// should show them.
pc::FileBytes Logo(size_t bytes = 30720) {
  pc::FileBytes logo(bytes, 0xEE);
  for (size_t i = 0; i < std::min<size_t>(bytes, 30720); ++i) logo[i] = LogoByte(static_cast<int>(i / 7680), i % 7680);
  return logo;
}

// Three planes of 20000 bytes, each 250 rows of 80. Bytes past 60000 are 0xEE.
pc::FileBytes Picture(size_t bytes = 60000) {
  pc::FileBytes picture(bytes, 0xEE);
  for (size_t i = 0; i < std::min<size_t>(bytes, 60000); ++i) {
    const int plane = static_cast<int>(i / 20000);
    const int within = static_cast<int>(i % 20000);
    picture[i] = PictureByte(plane, within / 80, within % 80);
  }
  return picture;
}

// The logo is read from DATA.004 and the picture from DATA.003.
pc::MachineConfig TitleConfig(pc::FileBytes logo = Logo(), pc::FileBytes picture = Picture()) {
  pc::MachineConfig config;
  config.files["DATA.004"] = viewer_test::FileOf(std::move(logo));
  config.files["DATA.003"] = viewer_test::FileOf(std::move(picture));
  return config;
}

// The block row of the picture that ends on screen row y (96..344).
int BlockRowOf(int y) { return y <= 219 ? 220 - y : 125 + (y - 220); }

// At every retrace: DAC entry 0 and how many rows of the picture's area are lit in plane 0.
class TitleRecorder : public pc::MachineHost {
 public:
  void OnRetrace(uint64_t, bool) override {
    background.push_back(machine->vga().dac(0));
    int lit = 0;
    // PictureByte sets bit 0, so byte 0 of a picture row in plane 0 is nonzero once drawn.
    // Counting nonzero rows therefore gives the number revealed.
    for (int y = 96; y <= 344; ++y) lit += machine->vga().plane(0)[y * 80] != 0;
    lit_rows.push_back(lit);
  }
  pc::Machine* machine = nullptr;
  std::vector<pc::DacColour> background;
  std::vector<int> lit_rows;
};

TEST(TitleSequence, FadesInOpensThePictureAndLeavesLogoPictureAndPalette) {
  TitleRecorder recorder;
  pc::Machine machine(TitleConfig(), &recorder);
  recorder.machine = &machine;
  uint32_t free_before = 0;
  const int code = machine.Run([&] {
    free_before = machine.dos().free_memory();
    vx::EnterPageMode();
    vx::FadeInBackground();
    vx::RunTitleSequence();
  });
  ASSERT_EQ(code, 0) << machine.last_stop().report;
  // 64 fade frames, then 125 reveal frames.
  ASSERT_EQ(recorder.background.size(), 64u + 125u);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(recorder.background[i].red, 0) << i;
    // Integer division: frame 32 has green 15 × 32 / 63 = 7 and blue 32 × 32 / 63 = 16, and frame
    // 63 reaches 15 and 32.
    EXPECT_EQ(recorder.background[i].green, 15 * i / 63) << i;
    EXPECT_EQ(recorder.background[i].blue, 32 * i / 63) << i;
    EXPECT_EQ(recorder.lit_rows[i], 0) << i;
  }
  // Reveal step j lights 2j + 1 rows around the centre row 220. Step 124 lights all 249 rows from
  // 96 to 344.
  for (int j = 0; j < 125; ++j) EXPECT_EQ(recorder.lit_rows[64 + j], 2 * j + 1) << "reveal step " << j;

  const pc::Vga& vga = machine.vga();
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 7680; ++i) ASSERT_EQ(vga.plane(p)[i], LogoByte(p, i)) << "logo plane " << p << " byte " << i;
  for (int y = 96; y <= 399; ++y) {
    for (int b = 0; b < 80; ++b) {
      for (int p = 0; p < 3; ++p) {
        // Rows above 220 come from block rows counting down from 124 to 1, and row 220 and below
        // from 125 up to 249. Rows 345 to 399 stay dark.
        const uint8_t expected = y <= 344 ? PictureByte(p, BlockRowOf(y), b) : 0;
        ASSERT_EQ(vga.plane(p)[y * 80 + b], expected) << "plane " << p << " row " << y << " byte " << b;
      }
      ASSERT_EQ(vga.plane(3)[y * 80 + b], 0) << "row " << y;
    }
  }
  for (int i = 0; i < 16; ++i) {
    // Colour i, through ColourMap, ends as (4i, 3i + 15, 2i + 33). Colour 0 is then the background
    // blue (0, 15, 32).
    const pc::DacColour& c = vga.dac(vx::ColourMap[i]);
    EXPECT_EQ(c.red, 4 * i) << i;
    EXPECT_EQ(c.green, 3 * i + 15) << i;
    EXPECT_EQ(c.blue, 2 * i + 33) << i;
  }
  for (int entry : {8, 9, 0x18, 0x3F, 255}) {
    EXPECT_EQ(vga.dac(entry).red, 0) << entry;
    EXPECT_EQ(vga.dac(entry).green, 15) << entry;
    EXPECT_EQ(vga.dac(entry).blue, 32) << entry;
  }
  EXPECT_EQ(vga.map_mask(), 4);
  // Whatever memory and files the sequence used are given back and closed.
  EXPECT_EQ(machine.dos().free_memory(), free_before);
  EXPECT_EQ(machine.dos().open_files(), 0u);

  // The screen as the reader sees it: every pixel in the colour its plane bits name.
  std::vector<uint8_t> rgb(640 * 400 * 3);
  // Each pixel's colour number takes bit 7 − x mod 8 of plane p as its bit p, and the pixel must
  // come out in that colour through the palette. The rows chosen include the logo and both edges
  // of the picture.
  pc::ConvertScreenRgb(vga, rgb.data());
  for (int y : {0, 50, 95, 96, 150, 220, 300, 344, 345, 399}) {
    for (int x = 0; x < 640; ++x) {
      int colour = 0;
      for (int p = 0; p < 4; ++p) colour |= ((vga.plane(p)[y * 80 + x / 8] >> (7 - x % 8)) & 1) << p;
      const uint8_t* px = &rgb[3 * (y * 640 + x)];
      ASSERT_EQ(px[0], pc::DacTo8Bit(static_cast<uint8_t>(4 * colour))) << x << "," << y;
      ASSERT_EQ(px[1], pc::DacTo8Bit(static_cast<uint8_t>(3 * colour + 15))) << x << "," << y;
      ASSERT_EQ(px[2], pc::DacTo8Bit(static_cast<uint8_t>(2 * colour + 33))) << x << "," << y;
    }
  }
}

// The logo is drawn while all 256 DAC entries show the same blue, so nothing of it shows
// before the palette is set, all at once, after its fourth plane.
TEST(TitleSequence, LogoStaysHiddenUntilThePaletteIsSet) {
  pc::MachineConfig config = TitleConfig();
  config.record_ports = true;
  pc::Machine machine(config);
  machine.Run([&] {
    vx::EnterPageMode();
    // The trace is cleared after EnterPageMode, so it holds only the title sequence's port writes.
    machine.ClearPortTrace();
    vx::RunTitleSequence();
  });
  struct DacWrite {
    size_t at;
    uint8_t index, red, green, blue;
  };
  std::vector<DacWrite> dac;
  size_t logo_first_plane = 0, logo_last_plane = 0;
  const auto& trace = machine.port_trace();
  for (size_t i = 0; i < trace.size(); ++i) {
    const auto& a = trace[i];
    // A write of an index to 0x3C8 is read together with the next three trace entries as its red,
    // green and blue.
    if (a.out && a.width == 8 && a.port == 0x3C8 && i + 3 < trace.size()) {
      dac.push_back({i, static_cast<uint8_t>(a.value), static_cast<uint8_t>(trace[i + 1].value),
                     static_cast<uint8_t>(trace[i + 2].value), static_cast<uint8_t>(trace[i + 3].value)});
    }
    // The first mask writes for plane 0 (0x0102) and for plane 3 (0x0802) mark where the logo's
    // first and last planes begin. A value of 0 stands for not seen yet.
    if (a.out && a.width == 16 && a.port == 0x3C4 && a.value == 0x0102 && logo_first_plane == 0) logo_first_plane = i;
    if (a.out && a.width == 16 && a.port == 0x3C4 && a.value == 0x0802 && logo_last_plane == 0) logo_last_plane = i;
  }
  // 255 background entries and 16 colours, and nothing else.
  ASSERT_EQ(dac.size(), 255u + 16u);
  // Entries 1 to 255 all get the background blue before the logo's first plane is written.
  for (int i = 0; i < 255; ++i) {
    EXPECT_EQ(dac[i].index, i + 1);
    EXPECT_EQ(dac[i].red, 0);
    EXPECT_EQ(dac[i].green, 15);
    EXPECT_EQ(dac[i].blue, 32);
    EXPECT_LT(dac[i].at, logo_first_plane);
  }
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(dac[255 + i].index, vx::ColourMap[i]);
    // The 16 colours are set only after the last logo plane has begun.
    EXPECT_GT(dac[255 + i].at, logo_last_plane);
  }
}

TEST(TitleSequence, LongerFilesAreReadOnlyToTheirLength) {
  pc::Machine machine(TitleConfig(Logo(40000), Picture(70000)));
  const int code = machine.Run([&] {
    vx::EnterPageMode();
    vx::RunTitleSequence();
  });
  EXPECT_EQ(code, 0) << machine.last_stop().report;
  // Block row 249, byte 79 of plane 2 is picture byte 2 × 20000 + 249 × 80 + 79 = 59999, the last
  // one read. The 0xEE bytes after it never appear.
  EXPECT_EQ(machine.vga().plane(2)[344 * 80 + 79], PictureByte(2, 249, 79));
}

struct DamagedTitleCase {
  const char* what;
  pc::MachineConfig config;
  int error_number;
};

TEST(TitleSequence, ShortOrMissingFilesEndTheProgramWithTheErrorStop) {
  pc::MachineConfig no_logo = TitleConfig();
  no_logo.files.erase("DATA.004");
  pc::MachineConfig no_picture = TitleConfig();
  no_picture.files.erase("DATA.003");
  const DamagedTitleCase cases[] = {
      {"logo one byte short", TitleConfig(Logo(30719)), 100},
      {"logo of one plane", TitleConfig(Logo(7680)), 100},
      {"picture one byte short", TitleConfig(Logo(), Picture(59999)), 100},
      {"picture empty", TitleConfig(Logo(), Picture(0)), 100},
      {"logo missing", no_logo, 2},
      {"picture missing", no_picture, 2},
  };
  // Each damaged case stops the program before RunTitleSequence returns. The number is 100 for a
  // file one byte or more short and 2 for a missing one, and the stop's report names it.
  for (const auto& c : cases) {
    pc::Machine machine(c.config);
    bool returned = false;
    const int code = machine.Run([&] {
      vx::EnterPageMode();
      vx::RunTitleSequence();
      returned = true;
    });
    EXPECT_FALSE(returned) << c.what;
    EXPECT_EQ(code, c.error_number) << c.what;
    EXPECT_NE(machine.last_stop().report.find(std::to_string(c.error_number)), std::string::npos) << c.what;
  }
}

}  // namespace
