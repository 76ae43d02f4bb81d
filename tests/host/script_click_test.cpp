// A click whose press and release a script gives in the same frame reaches a program that
// polls the mouse once a frame, as a touchpad's tap does.
#include <gtest/gtest.h>

#include <string>

#include "host_test_support.h"
#include "platform/dos.h"
#include "platform/mouse.h"
#include "viewer/display.h"

namespace {

struct ClickScript {
  const char* name;
  std::string script;
  std::string left;  // the left button at each of eight reads, one after each retrace wait
};

class ScriptClick : public testing::TestWithParam<ClickScript> {};

TEST_P(ScriptClick, ReachesThePollingProgram) {
  host_test::ScratchFolder folder;
  host_test::WriteText(folder / "s.txt", GetParam().script);
  std::string left;
  const auto run =
      host_test::RunReaderCaptured({"--headless", "--data", folder.path().string(), "--script", folder / "s.txt"}, [&] {
        for (int frame = 1; frame <= 8; ++frame) {
          vx::WaitVerticalRetrace();
          platform::MouseRegisters regs;
          regs.ax = 3;
          platform::MouseInterrupt(regs);
          left += (regs.bx & 1) ? '1' : '0';
        }
        platform::Exit(0);
      });
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(left, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptClick,
                         testing::Values(ClickScript{"SameFrame", "4 button left down\n4 button left up\n", "00010000"},
                                         ClickScript{"HeldTwoFrames", "4 button left down\n6 button left up\n",
                                                     "00011000"},
                                         ClickScript{"ReleasedAndPressedAgain",
                                                     "2 button left down\n5 button left up\n5 button left down\n"
                                                     "7 button left up\n",
                                                     "01110100"}),
                         [](const testing::TestParamInfo<ClickScript>& info) { return std::string(info.param.name); });

}  // namespace
