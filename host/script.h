// Scripts of timed input: keys, mouse moves, buttons and snapshots, each at the start of a
// frame. A script is parsed whole before the machine starts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/key_codes.h"

namespace host {

struct ScriptKey {
  PcKey key;
  bool down = false;
};
struct ScriptMouse {
  int x = 0;
  int y = 0;
};
struct ScriptButton {
  int button = 0;  // 0 left, 1 right, 2 middle
  bool down = false;
};
struct ScriptSnapshot {
  std::string file;
};

struct ScriptCommand {
  uint64_t frame = 1;
  int line = 0;
  std::variant<ScriptKey, ScriptMouse, ScriptButton, ScriptSnapshot> action;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;  // in file order, frames never decreasing
  std::string error;                    // "script FILE:LINE: what", or empty
};

// `name` is the file name used in messages.
ParsedScript ParseScript(std::string_view text, std::string_view name);

}  // namespace host
