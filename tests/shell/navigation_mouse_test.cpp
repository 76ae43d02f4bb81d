// The navigation loop in mouse mode, driven by a scripted reader.
#include <gtest/gtest.h>

#include "navigation_fixture.h"
#include "shell/input_devices.h"
#include "shell/navigation.h"
#include "viewer/articles.h"

namespace {

using navtest::ScriptedHost;

// Button numbers for ScriptedHost::Button and Click; the middle button test passes 2.
constexpr int kLeft = 0;
constexpr int kRight = 1;

int RunMouseLoop(pc::Machine& m) {
  return m.Run([] { navtest::StartNavigation(true); });
}

// One pointer position and what the loop should make of it.
struct HotCase {
  int x;
  int y;
  int column;  // HotColumn and HotLine the loop finds; the line is lit when it links
  int line;
  bool lit;
};

class PointerOverContents : public ::testing::TestWithParam<HotCase> {};

// HotSpot counts lines across halves, 15 to a column: x 400, y 111 gives 1 * 15 + 1 = 16, the page
// line that links to article 5.
TEST_P(PointerOverContents, FindsTheLineAndLightsOnlyLinks) {
  const HotCase c = GetParam();
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), true), &host);
  host.Mouse(5, c.x, c.y);
  host.At(12, [&](pc::Machine& machine) {
    EXPECT_EQ(vx::HotColumn, c.column);
    EXPECT_EQ(vx::HotLine, c.line);
    EXPECT_EQ(vx::HotSpot, c.column * 15 + c.line);
    EXPECT_EQ(vx::HighlightShown, c.lit);
    if (c.lit) {
      EXPECT_EQ(vx::HighlightColumn, c.column);
      EXPECT_EQ(vx::HighlightLine, c.line);
    }
    // The page must show the inverted line only when the case lights one, and no inversion
    // otherwise.
    EXPECT_TRUE(navtest::PageShows(machine, 1, c.column, c.lit ? c.line : 0));
  });
  host.StopAt(13);
  EXPECT_EQ(RunMouseLoop(m), navtest::kScriptDone);
  EXPECT_EQ(vx::CurrentArticle, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, PointerOverContents,
                         ::testing::Values(HotCase{100, 110, 0, 0, false},  // just above line 1
                                           HotCase{100, 111, 0, 1, true},   // line 1 links
                                           HotCase{100, 127, 0, 2, false},  // line 2 does not
                                           HotCase{100, 341, 0, 15, true},  // line 15, the last
                                           HotCase{100, 342, 0, 0, false},  // below line 15
                                           HotCase{100, 343, 0, 0, false},  // (no line 16 to light)
                                           HotCase{100, 344, 0, 0, false},
                                           HotCase{400, 111, 1, 1, true},  // right half: column 2, line 1
                                           HotCase{335, 111, 0, 1, true},  // last x of the left half
                                           HotCase{336, 145, 1, 3, false}),
                         [](const auto& info) {
                           // Names such as x100y110, so each case needs its own pair of x and y.
                           return "x" + std::to_string(info.param.x) + "y" + std::to_string(info.param.y);
                         });

TEST(MouseLinks, LeavingThePageTakesTheHighlightAway) {
  for (int y : {60, 360}) {
    SCOPED_TRACE(testing::Message() << "to y " << y);
    ScriptedHost host;
    pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), true), &host);
    host.Mouse(5, 100, 111);
    host.At(8, [](pc::Machine& machine) { EXPECT_TRUE(navtest::PageShows(machine, 1, 0, 1)); });
    host.Mouse(10, 100, y);
    host.At(14, [](pc::Machine& machine) {
      EXPECT_FALSE(vx::HighlightShown);
      EXPECT_TRUE(navtest::PageShows(machine, 1));
    });
    host.StopAt(15);
    EXPECT_EQ(RunMouseLoop(m), navtest::kScriptDone);
  }
}

TEST(MouseEdges, PushingAgainstAnEdgeSlidesAndPutsThePointerBack) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), true), &host);
  // Marks one byte of row 381, in the position bar, and one of row 150, in the page area, so that
  // a later check can tell which part was redrawn.
  auto tamper = [](pc::Machine& machine) {
    machine.vga().plane(3)[381 * 80 + 10] = 0xA5;  // the position bar
    machine.vga().plane(3)[150 * 80 + 30] = 0xA5;  // the page area
  };
  // The bar byte must match row 380's again while the page byte keeps its mark: only the bar was
  // drawn.
  auto only_bar_redrawn = [](pc::Machine& machine) {
    const uint8_t* p3 = machine.vga().plane(3);
    EXPECT_EQ(p3[381 * 80 + 10], p3[380 * 80 + 10]);
    EXPECT_NE(p3[381 * 80 + 10], 0xA5);
    EXPECT_EQ(p3[150 * 80 + 30], 0xA5);
  };

  // x 626 presses against the right edge; the slide to column 2 runs over several frames, and
  // afterwards both the device and MouseState hold the pointer at 620.
  host.Mouse(5, 626, 200);
  host.At(10, [](pc::Machine&) { EXPECT_EQ(vx::LeftColumn, 1) << "the slide takes ten frames"; });
  host.At(30, [](pc::Machine& machine) {
    EXPECT_EQ(vx::LeftColumn, 2);
    EXPECT_EQ(machine.mouse().x(), 620);
    EXPECT_EQ(vx::MouseState.current.x, 620);
    EXPECT_TRUE(navtest::PageShows(machine, 2));
  });
  // At the last column: the pointer comes back, the page stays, the bar is drawn again.
  host.At(31, tamper);
  // With LeftColumn 2 the last column is already shown, so pressing at x 630 only puts the pointer
  // back to 620 and redraws the bar.
  host.Mouse(35, 630, 200);
  host.At(45, [&](pc::Machine& machine) {
    EXPECT_EQ(vx::LeftColumn, 2);
    EXPECT_EQ(machine.mouse().x(), 620);
    only_bar_redrawn(machine);
  });
  host.At(46, [](pc::Machine& machine) { machine.vga().plane(3)[150 * 80 + 30] = 0; });
  // x 8 presses against the left edge: the page slides back to column 1 and the pointer lands at
  // 11.
  host.Mouse(50, 8, 200);
  host.At(75, [](pc::Machine& machine) {
    EXPECT_EQ(vx::LeftColumn, 1);
    EXPECT_EQ(machine.mouse().x(), 11);
    EXPECT_EQ(vx::MouseState.current.x, 11);
    EXPECT_TRUE(navtest::PageShows(machine, 1));
  });
  host.At(76, tamper);
  // Column 1 has nothing further left, so x 0 is put back to 11 and only the bar is redrawn.
  host.Mouse(80, 0, 200);
  host.At(90, [&](pc::Machine& machine) {
    EXPECT_EQ(vx::LeftColumn, 1);
    EXPECT_EQ(machine.mouse().x(), 11);
    only_bar_redrawn(machine);
  });
  host.StopAt(91);
  EXPECT_EQ(RunMouseLoop(m), navtest::kScriptDone);
}

TEST(MouseLinks, AClickOpensTheArticleAndTheRightButtonReturnsToTheColumnItCameFrom) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), true), &host);
  // The left click opens article 3 from contents column 1; the right click at frame 25 goes back
  // to the contents page.
  host.Mouse(5, 100, 145);  // line 3: article 3
  host.Click(8, kLeft);
  host.At(20, [](pc::Machine& machine) {
    EXPECT_EQ(vx::CurrentArticle, 3);
    EXPECT_EQ(vx::LeftColumn, 1);
    EXPECT_EQ(vx::ContentsColumn, 1);
    EXPECT_EQ(vx::LinkTable[0], 1);
    EXPECT_TRUE(navtest::PageShows(machine, 1));
  });
  host.Click(25, kRight);
  host.At(35, [](pc::Machine&) {
    EXPECT_EQ(vx::CurrentArticle, 1);
    EXPECT_EQ(vx::LeftColumn, 1);
  });
  // From the second column of the contents page: its line 1 opens article 5.
  host.Mouse(40, 626, 200);
  host.Mouse(60, 100, 111);
  host.At(65, [](pc::Machine& machine) {
    EXPECT_EQ(vx::LeftColumn, 2);
    EXPECT_TRUE(navtest::PageShows(machine, 2, 0, 1));
  });
  host.Click(66, kLeft);
  host.At(80, [](pc::Machine&) {
    EXPECT_EQ(vx::CurrentArticle, 5);
    EXPECT_EQ(vx::ContentsColumn, 2);
    EXPECT_EQ(vx::LeftColumn, 1);
  });
  // The return waits for the right button to come up.
  host.Button(85, kRight, true);
  host.At(92, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 5); });
  host.Button(95, kRight, false);
  host.At(100, [](pc::Machine& machine) {
    EXPECT_EQ(vx::CurrentArticle, 1);
    EXPECT_EQ(vx::LeftColumn, 2);
    // The first pass waits for the mouse before it looks at the line under the pointer.
    EXPECT_FALSE(vx::HighlightShown);
    EXPECT_TRUE(navtest::PageShows(machine, 2));
  });
  // A one-pixel move is enough for the loop to look at the line under the pointer and light it
  // again.
  host.Mouse(101, 101, 111);
  host.At(105, [](pc::Machine& machine) {
    EXPECT_TRUE(vx::HighlightShown);
    EXPECT_TRUE(navtest::PageShows(machine, 2, 0, 1));
  });
  host.StopAt(106);
  EXPECT_EQ(RunMouseLoop(m), navtest::kScriptDone);
}

TEST(MouseLinks, AHeldLeftButtonFollowsTheFirstLinkThePointerReaches) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), true), &host);
  host.Mouse(5, 100, 127);  // line 2: no link
  host.Button(8, kLeft, true);
  host.At(14, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 1); });
  host.Mouse(15, 100, 145);  // line 3 links to article 3
  host.At(25, [](pc::Machine&) {
    EXPECT_EQ(vx::CurrentArticle, 3);
    EXPECT_EQ(vx::ContentsColumn, 1);
  });
  host.StopAt(26);
  EXPECT_EQ(RunMouseLoop(m), navtest::kScriptDone);
}

// Button 2 shows in MouseState as the bit value 4 and neither opens the link under the pointer nor
// leaves an article; the left click at frame 24 shows that the link itself works.
TEST(MouseButtons, TheMiddleButtonIsNeitherLeftNorRight) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), true), &host);
  host.Mouse(5, 100, 111);  // over the link to article 2
  host.Button(8, 2, true);
  host.At(20, [](pc::Machine&) {
    EXPECT_EQ(vx::CurrentArticle, 1);
    EXPECT_EQ(vx::MouseState.current.buttons, 4);
  });
  host.Button(21, 2, false);
  host.Click(24, kLeft);
  host.At(35, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 2); });
  host.Button(36, 2, true);  // on an article: no way back either
  host.At(50, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 2); });
  host.StopAt(51);
  EXPECT_EQ(RunMouseLoop(m), navtest::kScriptDone);
}

TEST(MouseKeys, ArrowsEnterAndSpaceDoNothingInMouseMode) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), true), &host);
  host.Mouse(5, 100, 111);
  uint64_t frame = 10;
  // Down, Up, Right, Left, Enter and Space, each held three frames and started five frames apart,
  // from frame 10 to 35; the last release falls at frame 38, before the check at frame 55.
  for (uint8_t key : {0x50, 0x48, 0x4D, 0x4B, 0x1C, 0x39}) {
    host.Tap(frame, key, 3);
    frame += 5;
  }
  host.At(frame + 15, [](pc::Machine& machine) {
    EXPECT_EQ(vx::CurrentArticle, 1);
    EXPECT_EQ(vx::LeftColumn, 1);
    EXPECT_EQ(vx::MouseState.current.x, 100);
    EXPECT_EQ(vx::MouseState.current.y, 111);
    // LastScanCode still holds 0x39, Space's make code, after Space's release at frame 38.
    EXPECT_EQ(vx::LastScanCode, 0x39);
    EXPECT_TRUE(navtest::PageShows(machine, 1, 0, 1));
  });
  host.StopAt(frame + 16);
  EXPECT_EQ(RunMouseLoop(m), navtest::kScriptDone);
}

TEST(MouseLinks, AContentsPageWithoutLinksLightsNothingAndIgnoresClicks) {
  // Thirty plain lines, none starting with the double quote, so nothing on the page links.
  const std::vector<std::string> issue = {
      navtest::Page(30, [](int line) { return navtest::TextLine("plain " + std::to_string(line)); }),
      std::string(600, 'a'),
  };
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(issue, true), &host);
  uint64_t frame = 5;
  for (int y : {111, 127, 200, 341}) {
    host.Mouse(frame, 100, y);
    host.Click(frame + 3, kLeft);
    host.At(frame + 8, [](pc::Machine& machine) {
      EXPECT_FALSE(vx::HighlightShown);
      EXPECT_EQ(vx::CurrentArticle, 1);
      EXPECT_NE(vx::HotLine, 0);
      EXPECT_TRUE(navtest::PageShows(machine, 1));
    });
    frame += 10;
  }
  host.StopAt(frame);
  EXPECT_EQ(RunMouseLoop(m), navtest::kScriptDone);
}

}  // namespace
