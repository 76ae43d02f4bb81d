// The keyboard controller, the program's keyboard handler and the mouse driver's services.
#include "shell/input_devices.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/ports.h"

namespace {

// Leaves the sound card out and records port accesses. The mouse driver is present unless false is
// passed.
pc::MachineConfig Config(bool mouse = true) {
  pc::MachineConfig config;
  config.mouse = mouse;
  config.sound_card = false;
  config.record_ports = true;
  return config;
}

// Sends bytes as the keyboard would and lets each raise its IRQ 1.
void Type(pc::Machine& m, std::initializer_list<uint8_t> bytes) {
  m.keyboard().Enqueue(bytes);
  m.NotifyInput();
  m.DeliverKeyboard();
}

TEST(KeyboardController, HoldsTheEnterReleaseUntilTheFirstKey) {
  pc::Machine m(Config());
  m.Run([&] {
    // Before any key arrives, port 60h already holds 9Ch, Enter's release code (1Ch with bit 7
    // set), so no key counts as down.
    EXPECT_EQ(vx::ReadScanCode(), 0x9C);
    EXPECT_FALSE(vx::IsKeyDown());
    // Reading does not take the byte away.
    EXPECT_EQ(vx::ReadScanCode(), 0x9C);
  });
}

TEST(KeyboardController, HeldKeyThenReleaseAsThePortShowsThem) {
  pc::Machine m(Config());
  m.Run([&] {
    vx::InstallKeyboardHandler();
    Type(m, {0x01});
    EXPECT_TRUE(vx::IsKeyDown());
    // IsKeyDown goes by bit 7 of the byte at the port: 01h is down and 81h released.
    EXPECT_EQ(vx::ReadScanCode(), 0x01);
    // Typematic repeats: the make code again, the key still counts as down on every poll.
    Type(m, {0x01, 0x01});
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(vx::IsKeyDown());
      EXPECT_EQ(vx::ReadScanCode(), 0x01);
    }
    Type(m, {0x81});
    EXPECT_FALSE(vx::IsKeyDown());
    EXPECT_EQ(vx::ReadScanCode(), 0x81);
    // Only the latest event counts: a release of one key while another is held.
    Type(m, {0x48, 0x4D, 0xCD});
    EXPECT_FALSE(vx::IsKeyDown());
    vx::RestoreKeyboardHandler();
  });
}

struct ArrowCase {
  const char* name;
  uint8_t make;
};

class CursorBlockAndKeypad : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(CursorBlockAndKeypad, LeaveTheSameByteAtThePort) {
  const uint8_t make = GetParam().make;
  for (bool cursor_block : {false, true}) {
    pc::Machine m(Config());
    m.Run([&] {
      vx::InstallKeyboardHandler();
      // Drops the accesses made by installing, so the trace holds only what the typed bytes and
      // the reads cause.
      m.ClearPortTrace();
      if (cursor_block)
        Type(m, {0xE0, make});
      else
        Type(m, {make});
      // With the E0h prefix the port's last byte is still the plain make code, so both key blocks
      // read alike.
      EXPECT_EQ(vx::ReadScanCode(), make) << (cursor_block ? "cursor block" : "keypad");
      EXPECT_TRUE(vx::IsKeyDown());
      if (cursor_block)
        Type(m, {0xE0, static_cast<uint8_t>(make | 0x80)});
      else
        Type(m, {static_cast<uint8_t>(make | 0x80)});
      EXPECT_EQ(vx::ReadScanCode(), make | 0x80);
      EXPECT_FALSE(vx::IsKeyDown());
    });
    // Every byte came with its own interrupt: the handler read it and acknowledged it.
    std::vector<std::string> expected;
    // Each delivered byte is one read of port 60h by the handler and one end of interrupt 20h to
    // port 20h. After each Type, the test's ReadScanCode and IsKeyDown add two more reads with no
    // acknowledgement.
    auto in = [&](uint8_t b) { expected.push_back(pc::FormatPortAccess({false, 8, 0x60, b})); };
    auto byte = [&](uint8_t b) {
      in(b);
      expected.push_back("out8 0020 20");
    };
    const uint8_t release = static_cast<uint8_t>(make | 0x80);
    if (cursor_block) byte(0xE0);
    byte(make);
    in(make);
    in(make);
    if (cursor_block) byte(0xE0);
    byte(release);
    in(release);
    in(release);
    std::vector<std::string> seen;
    for (const auto& a : m.port_trace()) seen.push_back(pc::FormatPortAccess(a));
    EXPECT_EQ(seen, expected);
  }
}

// Up, Left, Right and Down, each typed on the keypad and in the cursor block.
INSTANTIATE_TEST_SUITE_P(Arrows, CursorBlockAndKeypad,
                         ::testing::Values(ArrowCase{"Up", 0x48}, ArrowCase{"Left", 0x4B}, ArrowCase{"Right", 0x4D},
                                           ArrowCase{"Down", 0x50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardHandler, AcknowledgesEachByteAndNeverChains) {
  pc::Machine m(Config());
  m.Run([&] {
    const platform::InterruptHandler bios = platform::GetInterruptVector(platform::kKeyboardVector);
    vx::InstallKeyboardHandler();
    EXPECT_EQ(platform::GetInterruptVector(platform::kKeyboardVector), &vx::KeyboardInterruptHandler);
    // Counting from here leaves out acknowledgements made before the four bytes.
    const uint32_t before = m.pic().end_of_interrupt_count();
    m.ClearPortTrace();
    Type(m, {0x1C, 0x9C, 0x39, 0xB9});
    // One end of interrupt per byte: a chained BIOS handler would acknowledge a second time.
    EXPECT_EQ(m.pic().end_of_interrupt_count() - before, 4u);
    // IRQ 1 is out of service and no byte waits at the controller.
    EXPECT_FALSE(m.pic().InService(1));
    EXPECT_FALSE(m.keyboard().HasPending());
    // No key reached the console's buffer.
    EXPECT_FALSE(platform::ConsoleKeyAvailable());
    vx::RestoreKeyboardHandler();
    EXPECT_EQ(platform::GetInterruptVector(platform::kKeyboardVector), bios);
  });
}

TEST(KeyboardHandler, ErrorStopGivesKeyboardAndTimerBack) {
  pc::Machine m(Config());
  const int code = m.Run([&] {
    const platform::InterruptHandler bios = platform::GetInterruptVector(platform::kKeyboardVector);
    ASSERT_NE(bios, &vx::KeyboardInterruptHandler);
    vx::InstallKeyboardHandler();
    // The timer vector is pointed at the keyboard handler and the timer given divisor bytes 34h,
    // 12h, so the error stop has both to undo.
    platform::SetInterruptVector(platform::kTimerVector, &vx::KeyboardInterruptHandler);
    platform::OutPort8(0x43, 0x36);
    platform::OutPort8(0x40, 0x34);
    platform::OutPort8(0x40, 0x12);
    platform::RunTimeError(100);
  });
  // Run returns the error code, and the stop report names it.
  EXPECT_EQ(code, 100);
  EXPECT_NE(m.last_stop().report.find("100"), std::string::npos);
  EXPECT_NE(m.Vector(platform::kKeyboardVector), &vx::KeyboardInterruptHandler);
  EXPECT_NE(m.Vector(platform::kTimerVector), &vx::KeyboardInterruptHandler);
  // After the stop, neither vector points at the program's handler and the timer is back at
  // divisor 65536.
  EXPECT_EQ(m.pit().divisor(), 65536u);
  // The BIOS's handlers answer again.
  const uint32_t ticks = m.bios_timer_ticks();
  // Sleeping two timer periods lets the restored BIOS timer handler count ticks again.
  m.Run([&] { m.SleepUntil(m.now() + 2 * m.pit().period(), false); });
  EXPECT_GT(m.bios_timer_ticks(), ticks);
}

TEST(MouseDriver, ResetAnswersWhetherADriverIsThere) {
  for (bool present : {true, false}) {
    pc::Machine m(Config(present));
    // ResetMouse answers whether the machine has a mouse driver.
    m.Run([&] { EXPECT_EQ(vx::ResetMouse(), present); });
  }
}

TEST(MouseDriver, RangeAndPositionInScreenPixels) {
  pc::Machine m(Config());
  m.Run([&] {
    ASSERT_TRUE(vx::ResetMouse());
    // The range clamps the pointer: a move to 639, 399 reads back as 630, 390, and one to -5, -1
    // as 0, 0.
    vx::SetMouseRange(0, 0, 630, 390);
    m.mouse().MoveTo(639, 399);
    vx::ReadMouse();
    EXPECT_EQ(vx::MouseState.current.x, 630);
    EXPECT_EQ(vx::MouseState.current.y, 390);
    m.mouse().MoveTo(-5, -1);
    vx::ReadMouse();
    EXPECT_EQ(vx::MouseState.current.x, 0);
    EXPECT_EQ(vx::MouseState.current.y, 0);
    // SetMousePosition moves the driver's own pointer, not only the program's copy.
    vx::SetMousePosition(620, 343);
    vx::ReadMouse();
    EXPECT_EQ(vx::MouseState.current.x, 620);
    EXPECT_EQ(vx::MouseState.current.y, 343);
    EXPECT_EQ(m.mouse().x(), 620);
  });
}

TEST(MouseDriver, ButtonMaskKeepsTheMiddleButtonBit) {
  pc::Machine m(Config());
  m.Run([&] {
    ASSERT_TRUE(vx::ResetMouse());
    // Buttons 0, 1 and 2 set bits 1, 2 and 4. The middle button's bit 4 is kept in the mask rather
    // than dropped.
    const struct {
      int button;
      bool down;
      uint8_t mask;
    } steps[] = {{0, true, 1}, {1, true, 3}, {2, true, 7}, {0, false, 6}, {1, false, 4}, {2, false, 0}};
    for (const auto& s : steps) {
      m.mouse().SetButton(s.button, s.down);
      vx::ReadMouse();
      EXPECT_EQ(vx::MouseState.current.buttons, s.mask) << "button " << s.button;
    }
  });
}

TEST(MouseDriver, WithoutADriverTheRangeChangesNothing) {
  pc::Machine m(Config(false));
  m.Run([&] {
    EXPECT_FALSE(vx::ResetMouse());
    // With no driver, SetMouseRange leaves the mouse's limits as they were.
    const int max_x = m.mouse().max_x();
    const int max_y = m.mouse().max_y();
    vx::SetMouseRange(0, 0, 630, 390);
    EXPECT_EQ(m.mouse().max_x(), max_x);
    EXPECT_EQ(m.mouse().max_y(), max_y);
  });
}

}  // namespace
