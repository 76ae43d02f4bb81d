// A file error inside the navigation loop: the run-time error stop, with the keyboard and the
// timer given back first.
#include <gtest/gtest.h>

#include "navigation_fixture.h"
#include "player/tick_clock.h"
#include "shell/input_devices.h"
#include "shell/navigation.h"

namespace {

TEST(NavigationFailure, ALinkBeyondTheLastArticleEndsWithTheErrorStop) {
  // Two links but only one article behind them: the second reads past the article index.
  std::vector<std::string> issue = {
      navtest::Page(
          15,
          [](int line) { return line <= 2 ? navtest::TextLine("link " + std::to_string(line), true) : std::string(); }),
      std::string(100, 'a'),
  };
  navtest::ScriptedHost host;
  pc::Machine m(navtest::WithSongs(navtest::LoopConfig(issue, false)), &host);
  host.At(3, [](pc::Machine& machine) {
    EXPECT_EQ(machine.Vector(platform::kKeyboardVector), &vx::KeyboardInterruptHandler);
    EXPECT_EQ(machine.Vector(platform::kTimerVector), &vx::TimerInterruptHandler);
    EXPECT_NE(machine.pit().divisor(), 65536u);
  });
  host.Tap(5, 0x50);  // Down to line 2
  host.Tap(8, 0x1C);  // Enter
  host.StopAt(40);
  const int code = m.Run([] { navtest::StartNavigation(false, true); });
  EXPECT_NE(code, navtest::kScriptDone);
  EXPECT_NE(code, 0);
  EXPECT_NE(m.last_stop().report.find("Runtime error " + std::to_string(code)), std::string::npos)
      << m.last_stop().report;
  EXPECT_EQ(vx::CurrentArticle, 3);
  EXPECT_NE(m.Vector(platform::kKeyboardVector), &vx::KeyboardInterruptHandler);
  EXPECT_NE(m.Vector(platform::kTimerVector), &vx::TimerInterruptHandler);
  EXPECT_EQ(m.pit().divisor(), 65536u);
  EXPECT_EQ(m.console_output().find("Bye"), std::string::npos) << "no shutdown on an error stop";
}

}  // namespace
