// The navigation loop: pages, columns, links, pointer and music keys.
#include "shell/navigation.h"

#include "platform/dos.h"
#include "player/player_control.h"
#include "shell/input_devices.h"
#include "shell/startup.h"
#include "song/song_loader.h"
#include "song/song_store.h"
#include "viewer/articles.h"
#include "viewer/display.h"
#include "viewer/page_view.h"
#include "viewer/pointer.h"

// Last: the program reaches the machine only through the platform headers above.
#include "platform/seam_guard.h"

namespace vx {

namespace {

constexpr uint8_t kContentsPage = 1;
constexpr int16_t kLinesPerColumn = 15;
constexpr int16_t kColumnChanged = 255;

constexpr uint8_t kLeftButton = 0x01;
constexpr uint8_t kRightButton = 0x02;

constexpr uint8_t kKeyEsc = 0x01;
constexpr uint8_t kKeyEnter = 0x1C;
constexpr uint8_t kKeySpace = 0x39;
constexpr uint8_t kKeyF1 = 0x3B;
constexpr uint8_t kKeyF2 = 0x3C;
constexpr uint8_t kKeyF3 = 0x3D;
constexpr uint8_t kKeyUp = 0x48;
constexpr uint8_t kKeyLeft = 0x4B;
constexpr uint8_t kKeyRight = 0x4D;
constexpr uint8_t kKeyDown = 0x50;
constexpr uint8_t kNoKey = 255;

// Pushing the pointer against a screen edge slides the page; the pointer is then put back
// just inside, so that it does not slide again on the next pass.
constexpr int16_t kRightEdge = 625;
constexpr int16_t kLeftEdge = 9;
constexpr int16_t kMouseBackFromRight = 620;
constexpr int16_t kMouseBackFromLeft = 11;
constexpr int16_t kKeyboardRightX = 336;
constexpr int16_t kKeyboardLeftX = 16;

// The hot line is (y - 86) / 16, counted for y from 111 to 341 only. Below 341 the division
// would still give line 16 for y 342 and 343, a line that no column has: its link index
// is that of the next column's first line and, from the last column, one past the table.
constexpr int16_t kHotLineOrigin = 86;
constexpr int16_t kFirstLineY = 111;
constexpr int16_t kLastLineY = 341;
constexpr int16_t kHalfWidth = 320;
constexpr int16_t kLineHeight = 16;
constexpr int16_t kKeyboardMaxY = 380;

MouseRecord& Pointer() { return MouseState.current; }

// LeftColumn never passes LinkTable[0] (at most 19) and HotSpot never passes 30, so the
// index stays within the table's 300 lines.
uint8_t LinkUnderPointer() { return LinkTable[(LeftColumn - 1) * kLinesPerColumn + HotSpot]; }

void FollowLink(uint8_t target) {
  ContentsColumn = LeftColumn;
  CurrentArticle = target;
  EnterPage();
}

void SwitchSong(const char* file_name) {
  StopSong();
  FreeSong();
  LoadSong(file_name);
  StartSong(0, 0);
}

void WaitForMouseInput() {
  const MouseRecord& now = MouseState.current;
  const MouseRecord& drawn = MouseState.previous;
  do {
    ReadMouse();
  } while (now.x == drawn.x && now.y == drawn.y && !IsKeyDown() && now.buttons == 0);
}

void WaitForRightButtonRelease() {
  do {
    ReadMouse();
  } while (MouseState.current.buttons & kRightButton);
}

// Acts on one key; true when the page was entered anew, which ends the pass.
bool ActOnKey(uint8_t code) {
  const bool contents = CurrentArticle == kContentsPage;
  switch (code) {
    case kKeyEnter:
    case kKeySpace:
      if (contents && !UseMouse && HotSpot != 0) {
        const uint8_t target = LinkUnderPointer();
        if (target != 0) {
          FollowLink(target);
          return true;
        }
      }
      return false;
    case kKeyF1:
      if (!MusicOff) SwitchSong("DATA.005");
      return false;
    case kKeyF2:
      if (!MusicOff) SwitchSong("DATA.006");
      return false;
    case kKeyF3:
      if (!MusicOff) StopSong();
      return false;
    default: break;
  }
  if (UseMouse) return false;
  switch (code) {
    case kKeyUp:
      if (contents) {
        Pointer().y = static_cast<int16_t>(Pointer().y - kLineHeight);
        return false;
      }
      CurrentArticle = static_cast<uint8_t>(CurrentArticle - 1);
      EnterPage();
      return true;
    case kKeyDown:
      if (contents) {
        Pointer().y = static_cast<int16_t>(Pointer().y + kLineHeight);
        return false;
      }
      CurrentArticle = CurrentArticle < ArticleCount ? static_cast<uint8_t>(CurrentArticle + 1) : ArticleCount;
      EnterPage();
      return true;
    case kKeyLeft:
      if (contents)
        Pointer().x = static_cast<int16_t>(Pointer().x - kHalfWidth);
      else
        PreviousColumn();
      return false;
    case kKeyRight:
      if (contents)
        Pointer().x = static_cast<int16_t>(Pointer().x + kHalfWidth);
      else
        NextColumn();
      return false;
    default: return false;
  }
}

// Esc, or the right button on the contents page: back to the contents page from an
// article, or the end of the program.
void LeaveOrReturn() {
  while (IsKeyDown()) (void)ReadScanCode();
  if (UseMouse) WaitForRightButtonRelease();
  LastScanCode = kNoKey;
  if (CurrentArticle != kContentsPage) {
    ReturnToContents();
    return;
  }
  Shutdown();
  platform::Exit(0);
}

void FindHotSpot() {
  const int16_t x = Pointer().x;
  const int16_t y = Pointer().y;
  HotColumn = static_cast<int16_t>((x - 16) / kHalfWidth);
  HotLine = static_cast<int16_t>((y - kHotLineOrigin) / kLineHeight);
  if (y < kFirstLineY || y > kLastLineY) {
    HotColumn = 0;
    HotLine = 0;
    ClearHighlight();
  }
  HotSpot = static_cast<int16_t>(HotColumn * kLinesPerColumn + HotLine);
}

void RunPass() {
  SavePointerBackground();
  BuildPointerImage();
  DrawPointer();
  if (UseMouse) WaitForMouseInput();
  WaitVerticalRetrace();
  RestorePointerBackground();

  if (Pointer().x > kRightEdge) {
    NextColumn();
    if (UseMouse)
      SetMousePosition(kMouseBackFromRight, Pointer().y);
    else
      Pointer().x = kKeyboardRightX;
  }
  if (Pointer().x < kLeftEdge) {
    PreviousColumn();
    if (UseMouse)
      SetMousePosition(kMouseBackFromLeft, Pointer().y);
    else
      Pointer().x = kKeyboardLeftX;
  }

  FindHotSpot();
  if (CurrentArticle == kContentsPage && HotSpot != 0) {
    const uint8_t target = LinkUnderPointer();
    if (HotSpot != PreviousHotSpot) {
      ClearHighlight();
      if (target != 0) {
        InvertLine(HotColumn, HotLine);
        HighlightColumn = HotColumn;
        HighlightLine = HotLine;
        HighlightShown = true;
      }
    }
    if ((Pointer().buttons & kLeftButton) && target != 0) {
      FollowLink(target);
      return;
    }
  }
  PreviousHotSpot = HotSpot;

  if ((Pointer().buttons & kRightButton) && CurrentArticle != kContentsPage) {
    ReturnToContents();
    return;
  }

  if (IsKeyDown()) {
    LastScanCode = ReadScanCode();
    if (ActOnKey(LastScanCode)) return;
    if (CurrentArticle == kContentsPage && !UseMouse) {
      if (Pointer().y > kKeyboardMaxY) Pointer().y = kKeyboardMaxY;
      if (Pointer().y < 0) Pointer().y = 0;
    }
  }

  if (LastScanCode == kKeyEsc || (CurrentArticle == kContentsPage && (Pointer().buttons & kRightButton)))
    LeaveOrReturn();
}

}  // namespace

void NextColumn() {
  if (static_cast<uint16_t>(LeftColumn) < LinkTable[0]) {
    ShowColumns(static_cast<uint8_t>(LeftColumn), SlideForward);
    ++LeftColumn;
    HighlightShown = false;
    PreviousHotSpot = kColumnChanged;
  }
  DrawPositionBar();
}

void PreviousColumn() {
  if (LeftColumn > 1) {
    ShowColumns(static_cast<uint8_t>(LeftColumn), SlideBack);
    --LeftColumn;
    HighlightShown = false;
    PreviousHotSpot = kColumnChanged;
  }
  DrawPositionBar();
}

void ClearHighlight() {
  if (!HighlightShown) return;
  InvertLine(HighlightColumn, HighlightLine);
  HighlightShown = false;
}

void EnterPage() {
  HighlightShown = false;
  LoadArticle(CurrentArticle);
  LeftColumn = CurrentArticle == kContentsPage ? ContentsColumn : 1;
  PreviousHotSpot = 0;
  ShowColumns(static_cast<uint8_t>(LeftColumn), ShowInstant);
  DrawPositionBar();
}

void ReturnToContents() {
  if (UseMouse) WaitForRightButtonRelease();
  CurrentArticle = kContentsPage;
  EnterPage();
}

void RunNavigationLoop() {
  ReturnToContents();
  for (;;) RunPass();
}

}  // namespace vx
