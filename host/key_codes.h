// Keys of the PC keyboard as the keyboard sends them (scan code set 1): by script name, by
// the host's key number (USB HID keyboard usage, which SDL's scancodes follow), to bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct PcKey {
  enum class Kind : uint8_t { kPlain, kPrintScreen, kPause };
  uint8_t make = 0;       // 01h..7Fh
  bool extended = false;  // sent after an E0h prefix (the cursor block, right Ctrl and Alt...)
  Kind kind = Kind::kPlain;
  bool operator==(const PcKey&) const = default;
};

// "Esc", "Enter", "Space", "Up".."Right", "F1".."F12", "A".."Z", "0".."9" and a few more,
// in any letter case; or a set-1 make code in hexadecimal ("0x48", "0xE048" for an E0 key).
std::optional<PcKey> KeyByName(std::string_view name);
// Every name KeyByName knows, in one line for --help and for a script's error.
std::string KeyNamesText();

// The host keyboard's key number; nullopt for keys a PC keyboard does not have.
std::optional<PcKey> KeyForHidUsage(int usage);

// The bytes of a press or a release (a release is the make code + 80h, after the prefix
// again). Pause sends its whole sequence on the press and nothing on the release.
std::vector<uint8_t> KeyBytes(PcKey key, bool down);

}  // namespace host
