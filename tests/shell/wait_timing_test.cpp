// Sleeping through the program's wait loops changes nothing that it shows, nor when: each run
// below is made twice, once with wait loops spotted and once on a machine where every read of
// the retrace bit, the keyboard port and the mouse takes a timer clock and the program spins
// through its waits as on a real PC. The screen at every frame, the console and the frame at
// which the program ends must be the same.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "navigation_fixture.h"

namespace {

using navtest::ScriptedHost;

constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kEnter = 0x1C;

// A scripted host that also keeps what the screen showed at each retrace.
class RecordingHost : public ScriptedHost {
 public:
  std::vector<uint64_t> frames;  // a fingerprint of the four planes and the mode, per frame

  void OnRetrace(uint64_t frame, bool latest) override {
    const pc::Vga& vga = pc::Machine::Current()->vga();
    uint64_t hash = 1469598103934665603ull ^ vga.mode();
    for (int p = 0; p < 4; ++p) {
      const uint8_t* plane = vga.plane(p);
      for (size_t i = 0; i < 65536; ++i) hash = (hash ^ plane[i]) * 1099511628211ull;
    }
    frames.push_back(hash);
    ScriptedHost::OnRetrace(frame, latest);
  }
};

struct Outcome {
  std::vector<uint64_t> frames;
  std::string console;
  int exit_code = 0;
  uint64_t last_frame = 0;
};

struct Case {
  const char* name;
  bool mouse;
  std::function<void(ScriptedHost&)> script;
};

Outcome RunOnce(const Case& c, bool spot_waits) {
  RecordingHost host;
  c.script(host);
  host.StopAt(120);
  pc::MachineConfig config = navtest::LoopConfig(navtest::StandardIssue(), c.mouse);
  config.spot_waits = spot_waits;
  pc::Machine m(config, &host);
  Outcome run;
  run.exit_code = m.Run([&] { navtest::StartNavigation(c.mouse); });
  run.frames = std::move(host.frames);
  run.console = m.console_output();
  run.last_frame = m.frame();
  return run;
}

class WaitTiming : public ::testing::TestWithParam<Case> {};

TEST_P(WaitTiming, SpottingAWaitShowsEveryFrameAsSpinningWould) {
  const Outcome spotted = RunOnce(GetParam(), true);
  const Outcome spinning = RunOnce(GetParam(), false);
  EXPECT_EQ(spotted.exit_code, 0) << "the script must reach the farewell";
  EXPECT_EQ(spotted.exit_code, spinning.exit_code);
  EXPECT_EQ(spotted.console, spinning.console);
  EXPECT_EQ(spotted.last_frame, spinning.last_frame);
  ASSERT_EQ(spotted.frames.size(), spinning.frames.size());
  for (size_t i = 0; i < spotted.frames.size(); ++i)
    ASSERT_EQ(spotted.frames[i], spinning.frames[i]) << "the screens part at frame " << i + 1;
}

// Each: open an article, go back to the contents page, leave. Link line 1 opens article 2.
INSTANTIATE_TEST_SUITE_P(EscAndTheRightButton, WaitTiming,
                         ::testing::Values(Case{"EscInKeyboardMode", false,
                                                [](ScriptedHost& h) {
                                                  h.Tap(5, kEnter, 2);
                                                  h.Tap(20, kEsc, 3);
                                                  h.Tap(40, kEsc, 4);
                                                }},
                                           Case{"EscInMouseMode", true,
                                                [](ScriptedHost& h) {
                                                  h.Mouse(4, 40, 115);
                                                  h.Click(6, 0);
                                                  h.Tap(20, kEsc, 3);
                                                  h.Tap(40, kEsc, 4);
                                                }},
                                           Case{"RightButton", true,
                                                [](ScriptedHost& h) {
                                                  h.Mouse(4, 40, 115);
                                                  h.Click(6, 0);
                                                  h.Click(20, 1);
                                                  h.Mouse(30, 200, 200);
                                                  h.Click(40, 1);
                                                }},
                                           Case{"EscHeldWhileTheMouseMoves", true,
                                                [](ScriptedHost& h) {
                                                  h.Mouse(4, 40, 115);
                                                  h.Click(6, 0);
                                                  h.Key(20, kEsc, true);
                                                  h.Mouse(22, 300, 300);
                                                  h.Mouse(23, 301, 300);
                                                  h.Key(25, kEsc, false);
                                                  h.Tap(40, kEsc, 3);
                                                }}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
