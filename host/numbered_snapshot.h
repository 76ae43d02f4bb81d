// Snapshots taken by a key: the next free name vornelux-0001.png, vornelux-0002.png... in a
// folder, written whole under a temporary name first so that no file is ever overwritten.
#pragma once
#include <filesystem>
#include <string>

#include "pc/vga.h"

namespace host {

struct NumberedSnapshot {
  std::string name;   // the file's name, on success
  std::string error;  // what went wrong, or empty
};

NumberedSnapshot WriteNumberedSnapshot(const pc::Vga& vga, const std::filesystem::path& folder);

}  // namespace host
