// The whole reader under a scripted host: start-up, title, contents page, a link, the way
// back and the farewell.
#include <gtest/gtest.h>

#include "navigation_fixture.h"
#include "shell/input_devices.h"
#include "shell/navigation.h"
#include "shell/startup.h"

namespace {

using navtest::ScriptedHost;

TEST(WholeReader, OpensALinkComesBackAndSaysGoodbye) {
  ScriptedHost host;
  // The second argument is the mouse flag, as the timing tests pass each case's mouse setting
  // there, so this run starts in mouse mode.
  pc::MachineConfig config = navtest::LoopConfig(navtest::StandardIssue(), true);
  pc::Machine m(config, &host);
  // The title sequence takes 64 + 125 frames; the contents page is up after it.
  host.At(260, [](pc::Machine&) {
    EXPECT_EQ(vx::CurrentArticle, 1);
    EXPECT_EQ(vx::LeftColumn, 1);
  });
  // The pointer goes to 100,145 and button 0 is pressed at frame 266; by frame 280 the link under
  // it has opened article 3.
  host.Mouse(262, 100, 145);
  host.Click(266, 0);
  host.At(280, [](pc::Machine& machine) {
    EXPECT_EQ(vx::CurrentArticle, 3);
    EXPECT_TRUE(navtest::PageShows(machine, 1));
  });
  // Button 1 on an article returns to the contents page; pressed again there at frame 300, it
  // leaves the program well before the stop at frame 400.
  host.Click(285, 1);
  host.At(295, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 1); });
  host.Click(300, 1);
  host.StopAt(400);
  EXPECT_EQ(m.Run([] { vx::ProgramMain(); }), 0);
  EXPECT_NE(m.console_output().find("Bye 4 now!"), std::string::npos) << m.console_output();
}

TEST(WholeReader, KeyboardModeAfterAnsweringNo) {
  ScriptedHost host;
  pc::MachineConfig config = navtest::LoopConfig(navtest::StandardIssue(), true);
  // The parameter "!" makes the program ask about the mouse, and the typed "n" answers no, so the
  // reader starts in keyboard mode.
  config.arguments = {"!"};
  config.console_keys = "n";
  pc::Machine m(config, &host);
  host.At(260, [](pc::Machine& machine) {
    EXPECT_FALSE(vx::UseMouse);
    EXPECT_EQ(vx::MouseState.current.x, 16);
    EXPECT_EQ(vx::MouseState.current.y, 111);
    EXPECT_TRUE(vx::HighlightShown);
    EXPECT_TRUE(navtest::PageShows(machine, 1, 0, 1));
  });
  // Scan code 0x1C is Enter and opens the highlighted link, article 2; each 0x01 is Esc, first
  // back to the contents page, then out.
  host.Tap(262, 0x1C);
  host.At(270, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 2); });
  host.Tap(272, 0x01);
  host.At(280, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 1); });
  host.Tap(282, 0x01);
  host.StopAt(400);
  EXPECT_EQ(m.Run([] { vx::ProgramMain(); }), 0);
  EXPECT_NE(m.console_output().find("Mouse... not found!"), std::string::npos) << m.console_output();
  EXPECT_NE(m.console_output().find("Bye 4 now!"), std::string::npos);
}

}  // namespace
