// The script parser on any text: a script is taken whole, its frames never decreasing and each
// command on a later line than the one before, or refused with one message that names the
// script and the line; never both.
#include "host/script.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::ParsedScript script = host::ParseScript(text, "fuzz.script");
  if (!script.error.empty()) {
    if (!script.commands.empty()) __builtin_trap();
    if (script.error.rfind("script fuzz.script:", 0) != 0) __builtin_trap();
    if (script.error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  uint64_t frame = 1;
  int line = 0;
  for (const host::ScriptCommand& command : script.commands) {
    if (command.frame < frame || command.line <= line) __builtin_trap();
    frame = command.frame;
    line = command.line;
  }
  return 0;
}
