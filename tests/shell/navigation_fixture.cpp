// A small issue in memory and a scripted reader for the navigation loop.
#include "navigation_fixture.h"

#include <algorithm>
#include <memory>
#include <set>

#include "player/player_control.h"
#include "player/tick_clock.h"
#include "shell/input_devices.h"
#include "shell/navigation.h"
#include "shell/program_state.h"
#include "shell/startup.h"
#include "song/song_loader.h"
#include "song/song_store.h"
#include "support/song_file_fixture.h"
#include "viewer/articles.h"
#include "viewer/display.h"
#include "viewer/pointer.h"

namespace navtest {

// The first character marks the line, a double quote for a link and a space otherwise; resize then
// pads with spaces or cuts to 40, so TextLine("Music", true) is the quote, five letters and 34
// spaces.
std::string TextLine(const std::string& text, bool link) {
  std::string line = (link ? "\"" : " ") + text;
  line.resize(40, ' ');
  return line;
}

// Lines are numbered from 1, and an empty result from fill becomes a blank line of 40 spaces; when
// fill gives TextLine results, a page of 45 lines is 45 * 40 = 1800 bytes.
std::string Page(int lines, const std::function<std::string(int line)>& fill) {
  std::string page;
  for (int i = 1; i <= lines; ++i) {
    std::string line = fill(i);
    page += line.empty() ? TextLine("") : line;
  }
  return page;
}

namespace {

std::shared_ptr<const pc::FileBytes> Bytes(pc::FileBytes bytes) {
  return std::make_shared<const pc::FileBytes>(std::move(bytes));
}

}  // namespace

// DATA.001 holds the articles back to back, article 1 first; DATA.002 holds each article's length
// as four bytes, low byte first, so the 1800-byte contents page adds 08 07 00 00.
pc::MemoryFiles IssueFiles(const std::vector<std::string>& articles) {
  pc::FileBytes text;
  pc::FileBytes index;
  for (const std::string& a : articles) {
    text.insert(text.end(), a.begin(), a.end());
    const uint32_t size = static_cast<uint32_t>(a.size());
    for (int i = 0; i < 4; ++i) index.push_back(static_cast<uint8_t>(size >> (8 * i)));
  }
  // A striped title picture (planes 0..2) and logo band, so that the pointer has something
  // to restore in every plane.
  pc::FileBytes picture(60000);
  // The i / 80 term shifts the stripes by one on each 80-byte row.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 80);
  pc::FileBytes logo(30720, 0x3C);
  pc::MemoryFiles files;
  files["DATA.001"] = Bytes(std::move(text));
  files["DATA.002"] = Bytes(std::move(index));
  files["DATA.003"] = Bytes(std::move(picture));
  files["DATA.004"] = Bytes(std::move(logo));
  return files;
}

// Article 1 is the contents page; articles 2 to 5 differ in length so that they fill one, two or
// three columns, and article 4 is a short one of 30 bytes.
std::vector<std::string> StandardIssue() {
  const std::string contents = Page(45, [](int line) -> std::string {
    switch (line) {
      case 1: return TextLine("Letters", true);
      case 2: return TextLine("(no link here)");
      case 3: return TextLine("Music", true);
      case 15: return TextLine("Charts", true);
      case 16: return TextLine("Greetings", true);
      default: return TextLine("line " + std::to_string(line));
    }
  });
  return {
      contents,
      Page(25, [](int line) { return TextLine("letters " + std::to_string(line)); }),  // two columns
      std::string(100, 'm'),                                                           // one column
      std::string(30, 'c'),
      Page(40, [](int line) { return TextLine("greetings " + std::to_string(line)); }),  // three columns
  };
}

// upper_bound puts a new step after every step already set for the same frame, so steps of one
// frame run in the order they were added.
void ScriptedHost::At(uint64_t frame, Action action) {
  auto pos =
      std::upper_bound(steps_.begin(), steps_.end(), frame, [](uint64_t f, const Step& s) { return f < s.frame; });
  steps_.insert(pos, Step{frame, std::move(action)});
}

// A release is the make code with bit 7 set, so Down's 0x50 becomes 0xD0; the byte goes into the
// keyboard's queue and the keyboard interrupt is delivered at once.
void ScriptedHost::Key(uint64_t frame, uint8_t make, bool down) {
  const uint8_t code = down ? make : static_cast<uint8_t>(make | 0x80);
  At(frame, [code](pc::Machine& m) {
    m.keyboard().Enqueue(code);
    m.NotifyInput();
    m.DeliverKeyboard();
  });
}

void ScriptedHost::CursorKey(uint64_t frame, uint8_t make, bool down) {
  const uint8_t code = down ? make : static_cast<uint8_t>(make | 0x80);
  At(frame, [code](pc::Machine& m) {
    m.keyboard().Enqueue({0xE0, code});
    m.NotifyInput();
    m.DeliverKeyboard();
  });
}

// Unlike keys, mouse moves and buttons only change the device and signal input; no interrupt is
// delivered here.
void ScriptedHost::Mouse(uint64_t frame, int x, int y) {
  At(frame, [x, y](pc::Machine& m) {
    m.mouse().MoveTo(x, y);
    m.NotifyInput();
  });
}

void ScriptedHost::Button(uint64_t frame, int button, bool down) {
  At(frame, [button, down](pc::Machine& m) {
    m.mouse().SetButton(button, down);
    m.NotifyInput();
  });
}

// Runs on each retrace every pending step whose frame has come, in order, and then, from
// stop_frame_ on, ends the run with kScriptDone; steps due on the stop frame therefore still run
// before the stop is thrown.
void ScriptedHost::OnRetrace(uint64_t frame, bool) {
  pc::Machine& m = *pc::Machine::Current();
  while (next_ < steps_.size() && steps_[next_].frame <= frame) steps_[next_++].action(m);
  if (frame >= stop_frame_) throw pc::MachineStop{kScriptDone, "", ""};
}

// No sound card unless WithSongs adds it.
pc::MachineConfig LoopConfig(const std::vector<std::string>& articles, bool mouse) {
  pc::MachineConfig config;
  config.files = IssueFiles(articles);
  config.mouse = mouse;
  config.sound_card = false;
  return config;
}

// Song two is a copy of song one with only last_channel changed, the value the music tests read to
// tell the loaded song.
pc::MachineConfig WithSongs(pc::MachineConfig config) {
  config.sound_card = true;
  // Two positions each, so that a restart shows where it starts.
  songfix::TestSong one;
  one.last_channel = 3;
  one.order = {0, 1};
  one.patterns = {songfix::TestPattern{songfix::EmptyRows()}, songfix::TestPattern{songfix::EmptyRows()}};
  songfix::TestSong two = one;
  two.last_channel = 5;
  config.files["DATA.005"] = Bytes(songfix::BuildSongFile(one).bytes);
  config.files["DATA.006"] = Bytes(songfix::BuildSongFile(two).bytes);
  return config;
}

void StartNavigation(bool mouse, bool music) {
  // A fresh program: tests share one process and may start the loop more than once.
  vx::ResetProgramState();
  vx::InitPlayer();
  vx::InitSongStore();
  vx::InitPointer();

  vx::UseMouse = mouse && vx::ResetMouse();
  vx::MusicOff = !music;
  if (!vx::UseMouse) vx::MouseState.current = {16, 111, 0};
  if (music) {
    vx::StartSound(0x220);
    vx::LoadSong("DATA.005");
  }
  vx::AllocateColumnBuffers();
  vx::EnterPageMode();
  vx::InstallKeyboardHandler();
  vx::SetMouseRange(0, 0, 630, 390);
  if (music) vx::StartSong(0, 0);
  vx::ArticleCount = vx::CountArticles();
  vx::ContentsColumn = 1;
  if (vx::UseMouse) vx::ReadMouse();
  // Both records start equal before the loop's first pass.
  vx::MouseState.previous = vx::MouseState.current;
  vx::RunNavigationLoop();
}

::testing::AssertionResult PageShows(pc::Machine& m, int left, int column, int line) {
  // Bytes that the pointer covers now or covered at the previous position are skipped: for each
  // record, 16 rows of two bytes starting at x / 8.
  std::set<uint16_t> pointer;
  for (const vx::MouseRecord& r : {vx::MouseState.current, vx::MouseState.previous})
    for (int row = 0; row < 16; ++row)
      for (int b = 0; b < 2; ++b) pointer.insert(static_cast<uint16_t>(80 * (r.y + row) + r.x / 8 + b));
  const uint8_t* plane = m.vga().plane(3);
  for (int row = 0; row < 240; ++row)
    for (int byte = 0; byte < 80; ++byte) {
      // Page row 0 lies at screen row PageTop, 80 bytes to a row.
      const uint16_t offset = static_cast<uint16_t>((vx::PageTop + row) * 80 + byte);
      if (pointer.count(offset)) continue;
      // Bytes 0 to 39 show column left and bytes 40 to 79 column left + 1, each read from
      // ColumnTable at row * 40 + b.
      const int half = byte / 40;
      const int b = byte % 40;
      uint8_t expected = vx::ColumnTable[left + half][row * 40 + b];
      if (line != 0 && half == column && row / 16 + 1 == line && b < 38) expected = static_cast<uint8_t>(~expected);
      // Fails on the first differing byte, naming its screen row and byte.
      if (plane[offset] != expected)
        return ::testing::AssertionFailure() << "row " << vx::PageTop + row << " byte " << byte << ": "
                                             << int{plane[offset]} << " instead of " << int{expected};
    }
  return ::testing::AssertionSuccess();
}

}  // namespace navtest
