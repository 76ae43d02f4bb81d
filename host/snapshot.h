// Snapshots: the screen as displayed, written as a 640x400 RGB PNG.
#pragma once
#include <string>

#include "pc/vga.h"

namespace host {

// Returns an empty text on success, else what went wrong.
std::string WriteSnapshot(const pc::Vga& vga, const std::string& path);

}  // namespace host
