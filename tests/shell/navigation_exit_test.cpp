// Leaving the reader from the contents page: Esc or the right button, after their release.
#include <gtest/gtest.h>

#include "navigation_fixture.h"
#include "shell/input_devices.h"
#include "shell/navigation.h"

namespace {

using navtest::ScriptedHost;

// Make code of Esc; ScriptedHost::Key sends its release as 0x81, the same code with bit 7 set.
constexpr uint8_t kEsc = 0x01;

// Between press and release the loop must still be on the contents page, article 1, and must not
// have printed the farewell yet.
void ExpectStillReading(pc::Machine& machine) {
  EXPECT_EQ(vx::CurrentArticle, 1);
  EXPECT_EQ(machine.console_output().find("Bye"), std::string::npos);
}

// A clean exit: Run returned 0 rather than kScriptDone, LastScanCode ends at 255, the console ends
// with the whole farewell text, the adapter is back in mode 3 and the keyboard vector no longer
// holds the program's handler.
void ExpectFarewell(pc::Machine& m, int code) {
  EXPECT_EQ(code, 0);
  EXPECT_EQ(vx::LastScanCode, 255);
  const std::string farewell = "Bye 4 now!\n\nRemember to vote for next issue of Vornelux!!\n\n\n";
  const std::string& console = m.console_output();
  ASSERT_GE(console.size(), farewell.size()) << console;
  EXPECT_EQ(console.substr(console.size() - farewell.size()), farewell);
  EXPECT_EQ(m.vga().mode(), 0x03);
  EXPECT_NE(m.Vector(platform::kKeyboardVector), &vx::KeyboardInterruptHandler);
}

// The stop at frame 30 is only a backstop: if the loop had not ended by then, Run would return
// kScriptDone and the check for 0 would fail.
TEST(NavigationExit, EscOnTheContentsPageEndsAfterItsRelease) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse mode" : "keyboard mode");
    ScriptedHost host;
    pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), mouse), &host);
    host.Key(5, kEsc, true);
    host.At(9, ExpectStillReading);
    host.Key(10, kEsc, false);
    host.StopAt(30);
    ExpectFarewell(m, m.Run([mouse] { navtest::StartNavigation(mouse); }));
  }
}

// Button 1 is the right button; the pointer is first moved to (200, 200), inside the page.
TEST(NavigationExit, RightButtonOnTheContentsPageEndsAfterItsRelease) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), true), &host);
  host.Mouse(4, 200, 200);
  host.Button(5, 1, true);
  host.At(9, ExpectStillReading);
  host.Button(10, 1, false);
  host.StopAt(30);
  ExpectFarewell(m, m.Run([] { navtest::StartNavigation(true); }));
}

}  // namespace
