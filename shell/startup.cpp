// Start-up and shutdown.
#include "shell/startup.h"

#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/video.h"
#include "player/player_control.h"
#include "player/tick_clock.h"
#include "shell/input_devices.h"
#include "shell/navigation.h"
#include "song/song_loader.h"
#include "song/song_store.h"
#include "sound/card_settings.h"
#include "viewer/articles.h"
#include "viewer/display.h"
#include "viewer/font.h"
#include "viewer/pointer.h"
#include "viewer/title.h"

// Last: nothing after it may reach past the platform.
#include "platform/seam_guard.h"

namespace vx {

namespace {

// Free memory must be strictly above this count: a machine with exactly 450000 bytes free is
// refused.
constexpr uint32_t kMemoryNeeded = 450000;
constexpr const char* kDataFiles[] = {"DATA.001", "DATA.002", "DATA.003", "DATA.004"};

using platform::ConsoleWrite;
using platform::ConsoleWriteLine;

// Only a first argument of exactly "!" asks the question; otherwise UseMouse keeps the true that
// ProgramMain set, and CheckMouse still tries the mouse.
void CheckCommandLine() {
  if (platform::ArgumentCount() >= 1 && platform::Argument(1) == "!") {
    ConsoleWriteLine();
    const char answer = AskYesNo("Do you want to use mouse? (Y/N) ");
    UseMouse = answer == 'Y';
    ConsoleWriteLine(std::string(1, answer));
  } else {
    ConsoleWriteLine("Run with parameter ! for config.");
  }
}

// Stops the program with exit code 1, after the check line ends with "not enough".
void CheckMemory() {
  ConsoleWrite("Memory... ");
  if (platform::MemoryFree() > kMemoryNeeded) {
    ConsoleWriteLine("Ok!");
    return;
  }
  ConsoleWriteLine("not enough");
  platform::Exit(1);
}

// All four data files must open; the first that does not ends the program with exit code 2.
void CheckFiles() {
  ConsoleWrite("Files... ");
  for (const char* name : kDataFiles) {
    if (!FileExists(name)) {
      ConsoleWriteLine("cannot find datafile(s)");
      platform::Exit(2);
    }
  }
  ConsoleWriteLine("Ok!");
}

// ResetMouse runs only when the mouse was asked for, and a failed reset drops to keyboard mode.
// The pointer then starts at (16, 111), which FindHotSpot maps to column (16 - 16) / 320 = 0 and
// line (111 - 86) / 16 = 1, the first line of the left half.
void CheckMouse() {
  ConsoleWrite("Mouse... ");
  if (UseMouse) UseMouse = ResetMouse();
  if (UseMouse) {
    ConsoleWriteLine("Ok!");
    return;
  }
  ConsoleWriteLine("not found!");
  MouseState.current.x = 16;
  MouseState.current.y = 111;
}

// Music needs both the card settings and both song files. With settings but a missing file, the
// sound is started and then stopped again, so Shutdown skips StopSound whenever MusicOff is set.
void CheckSound() {
  const std::optional<uint16_t> port = ReadCardSettings();
  if (!port) {
    ConsoleWriteLine("Cannot detect ULTRASND environment string");
    MusicOff = true;
    return;
  }
  MusicOff = false;
  StartSound(*port);
  ConsoleWrite("Music... ");
  const bool both = FileExists("DATA.005") && FileExists("DATA.006");
  if (both) {
    ConsoleWriteLine("Ok!");
    return;
  }
  MusicOff = true;
  StopSound();
}

}  // namespace

// True only when the file both opens and closes without error; an empty name is false without any
// file call.
bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  platform::FileHandle handle = 0;
  if (platform::FileOpenReadOnly(name, handle) != 0) return false;
  return platform::FileClose(handle) == 0;
}

// Lower-case letters are folded to upper case, so 'y' returns 'Y'; any other key is read past
// until Y or N comes.
char AskYesNo(std::string_view prompt) {
  ConsoleWrite(prompt);
  char key = 0;
  do {
    key = static_cast<char>(platform::ConsoleReadKey());
    if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  } while (key != 'Y' && key != 'N');
  ConsoleWriteLine(std::string(1, key));
  return key;
}

void Shutdown() {
  RestoreKeyboardHandler();
  platform::SetVideoMode(platform::kVideoModeText);
  ConsoleWriteLine("Bye 4 now!");
  if (!MusicOff) StopSound();
  ConsoleWriteLine();
  ConsoleWriteLine("Remember to vote for next issue of Vornelux!!");
  ConsoleWriteLine();
  ConsoleWriteLine();
}

void ProgramMain() {
  InitPlayer();
  InitSongStore();
  InitPointer();

  // The mouse is the default; CheckCommandLine and CheckMouse can only turn it off.
  UseMouse = true;
  ConsoleWriteLine("Now loading Vornelux Issue #4 - It's just so real!");
  ConsoleWriteLine("Please wait a sec (or two)...(or three)... (or more)...");
  ConsoleWriteLine();
  CheckCommandLine();
  CheckMemory();
  CheckFiles();
  CheckMouse();
  CheckSound();
  // Keys typed while the messages were shown are not answers to anything.
  while (platform::ConsoleKeyAvailable()) platform::ConsoleReadKey();
  if (!MusicOff) LoadSong("DATA.005");

  AllocateColumnBuffers();
  EnterPageMode();
  InstallKeyboardHandler();
  // The pointer's range runs past the slide edges in RunPass (9 and 625), so pushing the mouse
  // against a side slides the columns.
  SetMouseRange(0, 0, 630, 390);
  if (!MusicOff) StartSong(0, 0);
  FadeInBackground();
  RunTitleSequence();
  PrepareFont();
  ArticleCount = CountArticles();
  ContentsColumn = 1;
  // MouseState.previous is made equal to current so that WaitForMouseInput waits for real
  // movement, a key or a button instead of returning at once.
  if (UseMouse) ReadMouse();
  MouseState.previous = MouseState.current;
  RunNavigationLoop();
}

}  // namespace vx
