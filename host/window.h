// The window front end: the screen in an SDL2 window, the host's keyboard, mouse and sound,
// the machine running on the wall clock. Only the sdl_ files behind this header use SDL.
#pragma once
#include <memory>
#include <string>

#include "host/runner.h"

namespace host {

// nullptr with one line in `error` when there is no display to open a window on.
std::unique_ptr<FrontEnd> MakeWindowFrontEnd(FrontEndParts parts, std::string& error);

}  // namespace host
