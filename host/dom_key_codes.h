// Keys as a web browser names them (KeyboardEvent.code, the key's place on the keyboard, not
// its letter) turned into the host keyboard's key numbers that key_codes.h maps to scan codes.
#pragma once
#include <optional>
#include <string_view>

namespace host {

// The USB HID keyboard usage of a browser's key code; nullopt for keys a PC keyboard does not
// have and for names that are not key codes.
std::optional<int> HidUsageForDomCode(std::string_view code);

}  // namespace host
