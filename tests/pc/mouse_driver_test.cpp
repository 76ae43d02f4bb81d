// The mouse driver's buttons as the polling program sees them: quick clicks held until a read
// has answered them, long presses answered as they are.
#include "pc/mouse_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ClickCase {
  const char* name;
  // Host and program events in order: 'D' / 'U' left button down / up, 'r' a read of
  // function 3, '0' a reset of the driver.
  std::string events;
  std::string answers;  // the left button at each read: '1' down, '0' up
};

class MouseButtons : public testing::TestWithParam<ClickCase> {};

TEST_P(MouseButtons, AnswerEachRead) {
  pc::MouseDriver mouse(true);
  std::string answers;
  for (const char e : GetParam().events) {
    platform::MouseRegisters regs;
    switch (e) {
      case 'D': mouse.SetButton(0, true); break;
      case 'U': mouse.SetButton(0, false); break;
      case '0': mouse.Call(regs); break;
      case 'r':
        regs.ax = 3;
        mouse.Call(regs);
        answers += (regs.bx & 1) ? '1' : '0';
        break;
      default: FAIL() << "event " << e;
    }
  }
  EXPECT_EQ(answers, GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(Cases, MouseButtons,
                         testing::Values(
                             // A tap between two reads: the first read after it sees it, the next does not.
                             ClickCase{"TapBetweenReads", "DUrrr", "100"}, ClickCase{"LongPress", "rDrrrUrr", "011100"},
                             // A release and a new press between two reads of a held button: one read sees it up.
                             ClickCase{"ReleaseAndPressBetweenReads", "DrrUDrrr", "11011"},
                             // Two taps between two reads are one click.
                             ClickCase{"DoubleTapIsOneClick", "DUDUrr", "10"},
                             // A tap while a release waits to be read merges into it, as taps between reads do.
                             ClickCase{"TapWhileAReleaseWaits", "DrUDUrrr", "1000"},
                             // A release after the press was answered is answered at once.
                             ClickCase{"ReleaseAfterTheAnswer", "DrUr", "10"},
                             // A reset forgets what was held.
                             ClickCase{"ResetForgets", "DU0r", "0"}),
                         [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(MouseButtons, OtherButtonsAreHeldApart) {
  pc::MouseDriver mouse(true);
  mouse.SetButton(1, true);  // right, held
  platform::MouseRegisters regs;
  regs.ax = 3;
  mouse.Call(regs);
  mouse.SetButton(0, true);  // a left tap while the right stays down
  mouse.SetButton(0, false);
  regs.ax = 3;
  mouse.Call(regs);
  EXPECT_EQ(regs.bx, 3);
  regs.ax = 3;
  mouse.Call(regs);
  EXPECT_EQ(regs.bx, 2);
  EXPECT_EQ(mouse.buttons(), 2);
}

}  // namespace
