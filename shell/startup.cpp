// Start-up and shutdown.
#include "shell/startup.h"

#include "platform/dos.h"
#include "platform/video.h"
#include "viewer/display.h"

// Last: nothing after it may reach past the platform.
#include "platform/seam_guard.h"

namespace vx {

bool UseMouse = false;
bool MusicOff = false;
uint8_t ArticleCount = 0;

void ProgramMain() {
  platform::ConsoleWriteLine("Now loading Vornelux Issue #4 - It's just so real!");
  EnterPageMode();
  WaitVerticalRetrace();
  platform::SetVideoMode(platform::kVideoModeText);
  platform::ConsoleWriteLine("Bye 4 now!");
  platform::Exit(0);
}

}  // namespace vx
