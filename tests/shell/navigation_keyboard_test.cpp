// The navigation loop in keyboard mode: the pointer moved by keys, links by Enter and Space,
// articles stepped by Up and Down, columns by Left and Right.
#include <gtest/gtest.h>

#include "navigation_fixture.h"
#include "shell/input_devices.h"
#include "shell/navigation.h"
#include "viewer/articles.h"

namespace {

using navtest::ScriptedHost;

// Make codes; CursorKey sends the same codes behind an E0h prefix.
constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kDown = 0x50;

// Keyboard mode; Run returns kScriptDone when the script's stop frame ended the run.
int RunKeyboardLoop(pc::Machine& m) {
  return m.Run([] { navtest::StartNavigation(false); });
}

void ExpectPointer(int x, int y) {
  EXPECT_EQ(vx::MouseState.current.x, x);
  EXPECT_EQ(vx::MouseState.current.y, y);
}

TEST(KeyboardPointer, UpAndDownMoveByLinesAndStayOnTheScreen) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), false), &host);
  host.At(3, [](pc::Machine&) {
    ExpectPointer(16, 111);
    EXPECT_EQ(vx::HotLine, 1);
    EXPECT_TRUE(vx::HighlightShown);
  });
  host.Tap(5, kDown);
  host.At(8, [](pc::Machine&) {
    ExpectPointer(16, 127);
    EXPECT_EQ(vx::HotLine, 2);
    EXPECT_FALSE(vx::HighlightShown);
  });
  host.Tap(10, kUp);
  // Up from the cursor block, with its E0h prefix, acts like the plain key.
  host.CursorKey(12, kUp, true);
  host.CursorKey(13, kUp, false);
  host.At(15, [](pc::Machine&) {
    ExpectPointer(16, 95);
    EXPECT_EQ(vx::HotLine, 0);
    EXPECT_EQ(vx::HotSpot, 0);
  });
  // Enter above the page: nothing to follow.
  host.Tap(17, kEnter);
  host.At(20, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 1); });
  // Held keys act on every pass, up to the limits.
  host.Key(22, kUp, true);
  // Held from frame 22, two passes by frame 24: 95 - 2 * 16 = 63.
  host.At(24, [](pc::Machine&) { ExpectPointer(16, 95 - 2 * 16); });  // one line a pass
  host.Key(50, kUp, false);
  // However long Up is held, the pointer stops at y 0.
  host.At(52, [](pc::Machine&) { ExpectPointer(16, 0); });
  host.Key(55, kDown, true);
  // From 0, five passes of Down by frame 60 reach 5 * 16 = 80.
  host.At(60, [](pc::Machine&) { ExpectPointer(16, 5 * 16); });
  host.Key(90, kDown, false);
  // Held Down stops at 380, short of the 390 the mouse range in StartNavigation allows.
  host.At(92, [](pc::Machine&) { ExpectPointer(16, 380); });
  host.StopAt(93);
  EXPECT_EQ(RunKeyboardLoop(m), navtest::kScriptDone);
}

// Right moves the pointer 320, one half: 16 becomes 336, in the right half with HotColumn 1; a
// second Right puts it at 656, past the screen, which slides the page to LeftColumn 2 and brings
// the pointer back to 336 by frame 25.
TEST(KeyboardPointer, LeftAndRightCrossTheHalvesAndSlideBeyondThem) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), false), &host);
  host.Tap(5, kRight);
  host.At(7, [](pc::Machine&) {
    ExpectPointer(336, 111);
    EXPECT_EQ(vx::HotColumn, 1);
  });
  host.Tap(9, kRight);
  host.At(10, [](pc::Machine&) { ExpectPointer(656, 111); });
  host.At(25, [](pc::Machine& machine) {
    ExpectPointer(336, 111);
    EXPECT_EQ(vx::LeftColumn, 2);
    EXPECT_TRUE(navtest::PageShows(machine, 2));
  });
  // Beyond the last column: the pointer comes back without a slide.
  host.Tap(27, kRight);
  host.At(32, [](pc::Machine&) {
    ExpectPointer(336, 111);
    EXPECT_EQ(vx::LeftColumn, 2);
  });
  host.Tap(34, kLeft);
  host.Tap(38, kLeft);
  // Two Lefts from 336 give 16 and then -304, past the left edge, which slides back to column 1
  // and puts the pointer at 16.
  host.At(39, [](pc::Machine&) { ExpectPointer(-304, 111); });
  host.At(55, [](pc::Machine& machine) {
    ExpectPointer(16, 111);
    EXPECT_EQ(vx::LeftColumn, 1);
    // The column changed, so the link under the pointer is lit again.
    EXPECT_TRUE(vx::HighlightShown);
    EXPECT_TRUE(navtest::PageShows(machine, 1, 0, 1));
  });
  host.StopAt(56);
  EXPECT_EQ(RunKeyboardLoop(m), navtest::kScriptDone);
}

TEST(KeyboardArticles, EnterFollowsALinkAndUpDownStepThroughTheArticles) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), false), &host);
  host.Tap(5, kEnter);
  host.At(10, [](pc::Machine& machine) {
    EXPECT_EQ(vx::CurrentArticle, 2);
    EXPECT_EQ(vx::LeftColumn, 1);
    EXPECT_TRUE(navtest::PageShows(machine, 1));
  });
  host.Tap(12, kDown);
  host.At(14, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 3); });
  host.Tap(15, kDown);
  host.Tap(18, kDown);
  host.At(20, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 5); });
  host.Tap(21, kRight);
  // Article 5 fills three columns, so Right can slide it to LeftColumn 2.
  host.At(35, [](pc::Machine&) { EXPECT_EQ(vx::LeftColumn, 2); });
  // Down on the last article loads it again from its first column.
  host.Tap(36, kDown);
  host.At(40, [](pc::Machine& machine) {
    EXPECT_EQ(vx::CurrentArticle, 5);
    EXPECT_EQ(vx::LeftColumn, 1);
    EXPECT_TRUE(navtest::PageShows(machine, 1));
  });
  host.Tap(42, kUp);
  host.Tap(45, kUp);
  host.Tap(48, kUp);
  host.At(50, [](pc::Machine&) { EXPECT_EQ(vx::CurrentArticle, 2); });
  host.Tap(51, kUp);
  host.At(55, [](pc::Machine& machine) {
    EXPECT_EQ(vx::CurrentArticle, 1);
    EXPECT_EQ(vx::LeftColumn, 1);
    EXPECT_TRUE(navtest::PageShows(machine, 1, 0, 1));
  });
  host.StopAt(56);
  EXPECT_EQ(RunKeyboardLoop(m), navtest::kScriptDone);
}

TEST(KeyboardArticles, ColumnsOfAnArticleAndEscBackToTheContentsColumn) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), false), &host);
  // From the contents page's second column, whose line 1 opens article 5.
  host.Tap(5, kRight);
  host.Tap(8, kRight);
  host.Tap(25, kLeft);
  host.At(28, [](pc::Machine&) {
    EXPECT_EQ(vx::LeftColumn, 2);
    ExpectPointer(16, 111);
  });
  host.Tap(30, kSpace);
  host.At(33, [](pc::Machine&) {
    EXPECT_EQ(vx::CurrentArticle, 5);
    // ContentsColumn keeps the column the link was followed from; the return after Esc uses it.
    EXPECT_EQ(vx::ContentsColumn, 2);
  });
  host.CursorKey(35, kRight, true);
  host.CursorKey(36, kRight, false);
  host.At(50, [](pc::Machine& machine) {
    EXPECT_EQ(vx::LeftColumn, 2);
    ExpectPointer(16, 111);
    EXPECT_TRUE(navtest::PageShows(machine, 2));
  });
  host.Tap(52, kRight);  // the last column: no slide
  host.At(56, [](pc::Machine&) { EXPECT_EQ(vx::LeftColumn, 2); });
  host.Tap(58, kLeft);
  host.At(72, [](pc::Machine&) { EXPECT_EQ(vx::LeftColumn, 1); });
  // Esc waits for its release, then the contents page comes back at column 2.
  host.Key(75, kEsc, true);
  host.At(80, [](pc::Machine&) {
    EXPECT_EQ(vx::CurrentArticle, 5);
    // While Esc is held the article stays and LastScanCode holds Esc's make code.
    EXPECT_EQ(vx::LastScanCode, kEsc);
  });
  host.Key(82, kEsc, false);
  host.At(86, [](pc::Machine& machine) {
    EXPECT_EQ(vx::CurrentArticle, 1);
    EXPECT_EQ(vx::LeftColumn, 2);
    EXPECT_EQ(vx::LastScanCode, 255);
    EXPECT_TRUE(navtest::PageShows(machine, 2, 0, 1));
  });
  host.StopAt(87);
  EXPECT_EQ(RunKeyboardLoop(m), navtest::kScriptDone);
}

TEST(KeyboardArticles, EnterOnALineWithoutLinkDoesNothing) {
  ScriptedHost host;
  pc::Machine m(navtest::LoopConfig(navtest::StandardIssue(), false), &host);
  host.Tap(5, kDown);  // line 2: no link
  host.Tap(8, kEnter);
  host.Tap(11, kSpace);
  host.At(15, [](pc::Machine& machine) {
    EXPECT_EQ(vx::CurrentArticle, 1);
    EXPECT_EQ(vx::HotLine, 2);
    EXPECT_TRUE(navtest::PageShows(machine, 1));
  });
  host.StopAt(16);
  EXPECT_EQ(RunKeyboardLoop(m), navtest::kScriptDone);
}

}  // namespace
