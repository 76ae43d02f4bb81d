// Browser key codes.
#include "host/dom_key_codes.h"

#include <charconv>

namespace host {

namespace {

struct NamedCode {
  std::string_view code;
  int usage;
};

constexpr NamedCode kNamedCodes[] = {
    {"Enter", 0x28},
    {"Escape", 0x29},
    {"Backspace", 0x2A},
    {"Tab", 0x2B},
    {"Space", 0x2C},
    {"Minus", 0x2D},
    {"Equal", 0x2E},
    {"BracketLeft", 0x2F},
    {"BracketRight", 0x30},
    {"Backslash", 0x31},
    {"Semicolon", 0x33},
    {"Quote", 0x34},
    {"Backquote", 0x35},
    {"Comma", 0x36},
    {"Period", 0x37},
    {"Slash", 0x38},
    {"CapsLock", 0x39},
    {"PrintScreen", 0x46},
    {"ScrollLock", 0x47},
    {"Pause", 0x48},
    {"Insert", 0x49},
    {"Home", 0x4A},
    {"PageUp", 0x4B},
    {"Delete", 0x4C},
    {"End", 0x4D},
    {"PageDown", 0x4E},
    {"ArrowRight", 0x4F},
    {"ArrowLeft", 0x50},
    {"ArrowDown", 0x51},
    {"ArrowUp", 0x52},
    {"NumLock", 0x53},
    {"NumpadDivide", 0x54},
    {"NumpadMultiply", 0x55},
    {"NumpadSubtract", 0x56},
    {"NumpadAdd", 0x57},
    {"NumpadEnter", 0x58},
    {"NumpadDecimal", 0x63},
    {"IntlBackslash", 0x64},
    {"ContextMenu", 0x65},
    {"ControlLeft", 0xE0},
    {"ShiftLeft", 0xE1},
    {"AltLeft", 0xE2},
    {"MetaLeft", 0xE3},
    {"ControlRight", 0xE4},
    {"ShiftRight", 0xE5},
    {"AltRight", 0xE6},
    {"MetaRight", 0xE7},
};

// The number after a prefix ("F" of "F12"): digits only, no leading zero.
std::optional<int> NumberAfter(std::string_view code, std::string_view prefix) {
  // A code no longer than its prefix is refused, so "F" alone gives nullopt rather than an attempt
  // to parse an empty number.
  if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = code.substr(prefix.size());
  // A leading zero is refused so that "F01" is not read as F1; a lone "0" passes here and is left
  // to the caller's range check.
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  int n = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Everything after the prefix must be digits: "F1x" stops from_chars early and is refused, and a
  // number too large for int is refused because ec reports the overflow.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<int> HidUsageForDomCode(std::string_view code) {
  // Letter codes map to consecutive usages from 0x04, so "KeyC" gives 0x04 + 2 = 0x06. A
  // lower-case letter after "Key" fails the range test and falls through.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return 0x04 + (code[3] - 'A');
  // Digit1 to Digit9 run from 0x1E and Digit0 comes after them at 0x27: "Digit3" gives 0x1E + 2 =
  // 0x20.
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? 0x27 : 0x1E + (code[5] - '1');
  // Numpad digits keep the same order: Numpad1 is 0x59 and Numpad0 is 0x62. The length test leaves
  // "NumpadEnter" and the other keypad names to the table.
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
    return code[6] == '0' ? 0x62 : 0x59 + (code[6] - '1');
  // F1 to F12 map to 0x3A to 0x45, so "F12" gives 0x3A + 11 = 0x45. "F13" and higher parse but
  // fail the range test, find no table entry, and end as nullopt.
  if (const auto n = NumberAfter(code, "F"); n && *n >= 1 && *n <= 12) return 0x3A + (*n - 1);
  // The table is searched in a straight line and only after every patterned form has failed. The
  // comparison is exact and case-sensitive.
  for (const NamedCode& named : kNamedCodes)
    if (named.code == code) return named.usage;
  return std::nullopt;
}

}  // namespace host
