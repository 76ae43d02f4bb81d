// The display layer on the emulated adapter: mode, planes, read plane, DAC, retrace.
#include "viewer/display.h"

#include <gtest/gtest.h>

#include <array>

#include "pc/machine.h"
#include "pc/screen.h"
#include "platform/video.h"
#include "support/interrupt_watch.h"

namespace {

class DisplayTest : public testing::Test {
 protected:
  // Records every port access, so tests can read the trace.
  pc::Machine machine{[] {
    pc::MachineConfig config;
    config.record_ports = true;
    return config;
  }()};
  // Declared after machine, so it is constructed after it and destroyed before it.
  pc::MachineScope scope{machine};
};

TEST_F(DisplayTest, PageModeClearsEveryPlaneAndShowsFourHundredRows) {
  for (int p = 0; p < 4; ++p) machine.vga().plane(p)[1234] = 0x5A;
  vx::EnterPageMode();
  for (int p = 0; p < 4; ++p) EXPECT_EQ(machine.vga().plane(p)[1234], 0) << "plane " << p;
  // Register 9 at 0 means no row doubling, so row 399 is shown as itself.
  EXPECT_EQ(machine.vga().crtc(9), 0);
  EXPECT_EQ(machine.vga().DisplayedRow(399), 399);
  ASSERT_FALSE(machine.port_trace().empty());
  // The mode set ends by writing index 9 and value 0 as one 16-bit out to the CRTC port.
  EXPECT_EQ(pc::FormatPortAccess(machine.port_trace().back()), "out16 03d4 0009");
}

TEST_F(DisplayTest, EveryRegisterWriteIsMadeWithInterruptsDisabled) {
  const struct {
    const char* name;
    void (*operation)();
  } cases[] = {
      {"EnterPageMode", [] { vx::EnterPageMode(); }},
      {"SetPlaneMask", [] { vx::SetPlaneMask(8); }},
      {"SetReadPlane", [] { vx::SetReadPlane(3); }},
      {"SetDacEntry", [] { vx::SetDacEntry(1, 2, 3, 4); }},
  };
  for (const auto& c : cases) {
    interrupt_watch::InterruptWatch watch(machine);
    // The watch takes over the ports from 3C4 to 3D5 and records, for each write, whether
    // interrupts were off.
    machine.bus().Map(0x3C4, 0x3D5, &watch);
    c.operation();
    // Gives the ports back to the adapter, so the next case sees the real hardware again.
    machine.bus().Map(0x3C0, 0x3DF, &machine.vga());
    // An empty list would mean no watched port was written, and the loop below would then pass
    // without checking anything.
    ASSERT_FALSE(watch.writes.empty()) << c.name;
    for (const auto& w : watch.writes) EXPECT_TRUE(w.interrupts_off) << c.name << ": port " << std::hex << w.port;
  }
}

TEST_F(DisplayTest, PlaneMaskSelectsTheWrittenPlanesAndReadPlaneTheReadOne) {
  vx::EnterPageMode();
  vx::SetPlaneMask(0x0F);
  platform::VideoStore8(100, 0x11);
  // Mask 8 is plane 3 only, so planes 0 to 2 keep 0x11.
  vx::SetPlaneMask(8);
  platform::VideoStore8(100, 0xF0);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(machine.vga().plane(p)[100], 0x11) << "plane " << p;
  EXPECT_EQ(machine.vga().plane(3)[100], 0xF0);
  // The read follows the read plane, whatever the mask.
  vx::SetPlaneMask(1);
  vx::SetReadPlane(3);
  EXPECT_EQ(platform::VideoLoad8(100), 0xF0);
  vx::SetReadPlane(2);
  EXPECT_EQ(platform::VideoLoad8(100), 0x11);
}

TEST_F(DisplayTest, RegisterWritesUseTheAdaptersPortsAndValues) {
  machine.ClearPortTrace();
  vx::SetPlaneMask(7);
  vx::SetReadPlane(3);
  vx::SetDacEntry(0x17, 60, 61, 62);
  std::vector<std::string> lines;
  for (const auto& a : machine.port_trace()) lines.push_back(pc::FormatPortAccess(a));
  const std::vector<std::string> expected = {"out16 03c4 0702", "out16 03ce 0304", "out8 03c8 17",
                                             "out8 03c9 3c",    "out8 03c9 3d",    "out8 03c9 3e"};
  // Sequencer index 2 gets mask 7, graphics index 4 gets read plane 3, then come the DAC index and
  // its three components 60, 61 and 62 as 3c, 3d and 3e.
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(machine.vga().dac(0x17).red, 60);
  EXPECT_EQ(machine.vga().dac(0x17).blue, 62);
}

TEST_F(DisplayTest, RetraceWaitNeverReturnsInsideTheRetraceItWasCalledIn) {
  vx::WaitVerticalRetrace();
  // The first wait ends at the start of a retrace, while still inside it.
  const uint64_t first = machine.frame();
  EXPECT_TRUE(machine.RetraceActive());
  vx::WaitVerticalRetrace();
  EXPECT_EQ(machine.frame(), first + 1);
  // The second wait has to sit out the rest of that retrace and returns at the next one, a frame
  // later.
  EXPECT_EQ(machine.now(), static_cast<pc::Time>(first + 1) * pc::kRetraceUnits);
}

TEST_F(DisplayTest, RowsBelowTheScreenAreStoredButNotShown) {
  vx::EnterPageMode();
  vx::SetPlaneMask(0x0F);
  // Rows 400 to 405 lie past the 400 shown rows but inside plane memory.
  for (int row = 400; row <= 405; ++row)
    for (int b = 0; b < 80; ++b) platform::VideoStore8(static_cast<uint16_t>(row * 80 + b), 0xFF);
  EXPECT_EQ(machine.vga().plane(2)[405 * 80 + 79], 0xFF);
  std::vector<uint32_t> pixels(640 * 400);
  pc::ConvertScreen(machine.vga(), pixels.data());
  const uint32_t black = 0;
  // Nothing was drawn in rows 0 to 399, so every shown pixel is black.
  for (uint32_t p : pixels) ASSERT_EQ(p, black);
}

TEST_F(DisplayTest, SnapshotColoursGoThroughThePaletteAndTheDac) {
  vx::EnterPageMode();
  // Colour 9 at pixel (8, 0): planes 0 and 3; colour 9 is DAC entry 11h.
  vx::SetPlaneMask(9);
  // Byte 1's top bit is pixel 8 of row 0, written to planes 0 and 3.
  platform::VideoStore8(1, 0x80);
  vx::SetDacEntry(0x11, 63, 32, 1);
  std::vector<uint8_t> rgb(640 * 400 * 3);
  pc::ConvertScreenRgb(machine.vga(), rgb.data());
  EXPECT_EQ(rgb[8 * 3 + 0], 255);  // 63 -> (63 << 2) | (63 >> 4)
  EXPECT_EQ(rgb[8 * 3 + 1], 130);  // 32 -> 128 | 2
  EXPECT_EQ(rgb[8 * 3 + 2], 4);    // 1 -> 4 | 0
  EXPECT_EQ(rgb[9 * 3 + 0], 0);    // its neighbour is colour 0: DAC entry 0, black after the mode set
}

}  // namespace
