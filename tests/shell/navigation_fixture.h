// A small issue built in memory and a scripted host that plays a reader's input into the
// navigation loop, frame by frame, and stops the run when the script is done.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace navtest {

// One text line of 40 characters; a link line starts with the double quote.
std::string TextLine(const std::string& text, bool link = false);
// A page of `lines` text lines, blank except where `fill` gives a line.
std::string Page(int lines, const std::function<std::string(int line)>& fill);

// DATA.001 and DATA.002 of the given articles (article 1 first), and the two picture files.
pc::MemoryFiles IssueFiles(const std::vector<std::string>& articles);

// The contents page used by most tests: 45 lines (three columns) with links on line 1
// (article 2), line 3 (3), line 15 (4) and line 16, the first of column 2 (5).
std::vector<std::string> StandardIssue();

constexpr int kScriptDone = 200;

class ScriptedHost : public pc::MachineHost {
 public:
  using Action = std::function<void(pc::Machine&)>;

  void At(uint64_t frame, Action action);
  void Key(uint64_t frame, uint8_t make, bool down);
  // A key of the cursor block: the E0h prefix before each byte.
  void CursorKey(uint64_t frame, uint8_t make, bool down);
  void Tap(uint64_t frame, uint8_t make, uint64_t held_frames = 1) {
    Key(frame, make, true);
    Key(frame + held_frames, make, false);
  }
  void Mouse(uint64_t frame, int x, int y);
  void Button(uint64_t frame, int button, bool down);
  void Click(uint64_t frame, int button) {
    Button(frame, button, true);
    Button(frame + 2, button, false);
  }
  // Ends the run with kScriptDone at this frame.
  void StopAt(uint64_t frame) { stop_frame_ = frame; }

  void OnRetrace(uint64_t frame, bool latest) override;

 private:
  struct Step {
    uint64_t frame;
    Action action;
  };
  std::vector<Step> steps_;
  size_t next_ = 0;
  uint64_t stop_frame_ = 1000;
};

pc::MachineConfig LoopConfig(const std::vector<std::string>& articles, bool mouse);
// Adds the sound card and DATA.005 and DATA.006, two songs told apart by their channel bound
// (3 and 5), each two patterns of empty rows at order positions 0 and 1.
pc::MachineConfig WithSongs(pc::MachineConfig config);

// What start-up leaves behind for the loop (screen, keyboard handler, mouse range, column
// buffers, article count, pointer position; with music, the card started and DATA.005
// playing), then the loop itself.
void StartNavigation(bool mouse, bool music = false);

// Plane 3 of the page area shows columns `left` and `left` + 1, with text line `line` of
// half `column` inverted (or none when line is 0). The pointer's area is left out.
::testing::AssertionResult PageShows(pc::Machine& m, int left, int column = 0, int line = 0);

}  // namespace navtest
