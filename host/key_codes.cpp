// PC keyboard scan codes.
#include "host/key_codes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace host {

namespace {

// Plain and Extended both build an ordinary key. They differ only in whether an E0h prefix is sent
// before the code.
constexpr PcKey Plain(uint8_t make) { return PcKey{make, false, PcKey::Kind::kPlain}; }
constexpr PcKey Extended(uint8_t make) { return PcKey{make, true, PcKey::Kind::kPlain}; }

// A script name and its key. Names are matched without regard to case, and KeyNamesText lists them
// in this order.
struct NamedKey {
  const char* name;
  PcKey key;
};

// These are names beyond the letter, digit and function-key patterns. Extended entries reuse the
// make codes of plain keys (RCtrl with LCtrl) and are told apart only by the prefix.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", Plain(0x01)},       {"Enter", Plain(0x1C)},    {"Space", Plain(0x39)},    {"Tab", Plain(0x0F)},
    {"Backspace", Plain(0x0E)}, {"LShift", Plain(0x2A)},   {"RShift", Plain(0x36)},   {"LCtrl", Plain(0x1D)},
    {"LAlt", Plain(0x38)},      {"RCtrl", Extended(0x1D)}, {"RAlt", Extended(0x38)},  {"Up", Extended(0x48)},
    {"Down", Extended(0x50)},   {"Left", Extended(0x4B)},  {"Right", Extended(0x4D)}, {"Home", Extended(0x47)},
    {"End", Extended(0x4F)},    {"PgUp", Extended(0x49)},  {"PgDn", Extended(0x51)},  {"Insert", Extended(0x52)},
    {"Delete", Extended(0x53)},
};

// The comparison ignores case through toupper. The unsigned char cast keeps bytes above 7Fh from
// reaching toupper as negative values.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Letters A..Z in alphabetical order.
constexpr uint8_t kLetterCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// F1 to F10 are consecutive after 3Ah (F1 gives 3Bh), while F11 and F12 have their own codes. Any
// n above 11 gives the F12 code, so callers must keep n within 1 to 12.
constexpr uint8_t FunctionKeyCode(int n) { return n <= 10 ? static_cast<uint8_t>(0x3A + n) : (n == 11 ? 0x57 : 0x58); }

// A bare make code ("48") is plain, and one with E0h in bits 8 to 15 ("E048") is extended. Other
// bits in that byte, a zero code, or a code with bit 7 set are refused.
std::optional<PcKey> KeyByHexCode(std::string_view text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // For "E048" the masked high byte is E000h, so the key is extended with make code 48h.
  const bool extended = (value & 0xFF00) == 0xE000;
  if ((value & 0xFF00) != 0 && !extended) return std::nullopt;
  const uint8_t make = static_cast<uint8_t>(value & 0xFF);
  // A code of 80h or more is a release code. KeyBytes builds releases itself by setting bit 7, so
  // such a code is not accepted as a make code.
  if (make == 0 || make >= 0x80) return std::nullopt;
  return PcKey{make, extended, PcKey::Kind::kPlain};
}

}  // namespace

std::optional<PcKey> KeyByName(std::string_view name) {
  // The 0x prefix is tested before upper-casing, so "0x" and "0X" both work. from_chars in base 16
  // accepts hex digits of either case.
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) return KeyByHexCode(name.substr(2));
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A single character can only be a letter or a digit key; one-character punctuation has no name.
  if (upper.size() == 1) {
    const char c = upper[0];
    if (c >= 'A' && c <= 'Z') return Plain(kLetterCodes[c - 'A']);
    // Digits 1 to 9 are consecutive codes from 02h, with 0 placed after 9: "5" gives 02h + 4 =
    // 06h.
    if (c >= '1' && c <= '9') return Plain(static_cast<uint8_t>(0x02 + (c - '1')));
    if (c == '0') return Plain(0x0B);
    return std::nullopt;
  }
  // Any name of two or three characters starting with F is taken as a function key and never
  // reaches the table. It must parse as 1 to 12 with no leading zero, so "F05" and "F13" are
  // refused.
  if (upper[0] == 'F' && upper.size() <= 3) {
    int n = 0;
    const auto [ptr, ec] = std::from_chars(upper.data() + 1, upper.data() + upper.size(), n);
    if (ec == std::errc() && ptr == upper.data() + upper.size() && upper[1] != '0' && n >= 1 && n <= 12)
      return Plain(FunctionKeyCode(n));
    return std::nullopt;
  }
  // The text was upper-cased above, and SameName folds the table's mixed-case names, so "pgup"
  // matches "PgUp".
  for (const NamedKey& k : kNamedKeys)
    if (SameName(upper, k.name)) return k.key;
  return std::nullopt;
}

// The list is built from kNamedKeys, so a name added to that table shows up in --help and in
// script errors with no other change.
std::string KeyNamesText() {
  std::string text;
  for (const NamedKey& k : kNamedKeys) text += std::string(k.name) + ", ";
  return text +
         "F1 to F12, A to Z, 0 to 9, or a scan code of set 1 in hexadecimal (0x48; 0xE048 for a key sent after E0h)";
}

std::optional<PcKey> KeyForHidUsage(int usage) {
  // Usages 04h to 1Dh are A to Z in order, so they index the alphabetical table directly: usage
  // 06h reads kLetterCodes[2].
  if (usage >= 0x04 && usage <= 0x1D) return Plain(kLetterCodes[usage - 0x04]);
  // Usages 1E to 27h and scan codes 02 to 0Bh both run 1 to 9 and then 0, so one offset covers
  // them: 27h gives 0Bh.
  if (usage >= 0x1E && usage <= 0x27) return Plain(static_cast<uint8_t>(0x02 + (usage - 0x1E)));  // 1..9, 0
  // Usages 3A to 45h are F1 to F12, so subtracting 39h gives the key number 1 to 12: 45h gives 12.
  if (usage >= 0x3A && usage <= 0x45) return Plain(FunctionKeyCode(usage - 0x39));
  switch (usage) {
    case 0x28: return Plain(0x1C);  // Enter
    case 0x29: return Plain(0x01);  // Esc
    case 0x2A: return Plain(0x0E);  // Backspace
    case 0x2B: return Plain(0x0F);  // Tab
    case 0x2C: return Plain(0x39);  // Space
    case 0x2D: return Plain(0x0C);  // - _
    case 0x2E: return Plain(0x0D);  // = +
    case 0x2F: return Plain(0x1A);  // [
    case 0x30: return Plain(0x1B);  // ]
    case 0x31: return Plain(0x2B);  // backslash
    case 0x32: return Plain(0x2B);  // # ~ of ISO keyboards, at the backslash's place
    case 0x33: return Plain(0x27);  // ;
    case 0x34: return Plain(0x28);  // '
    case 0x35: return Plain(0x29);  // `
    case 0x36: return Plain(0x33);  // ,
    case 0x37: return Plain(0x34);  // .
    case 0x38: return Plain(0x35);  // /
    case 0x39: return Plain(0x3A);  // Caps Lock
    // KeyBytes sends a fixed sequence for kPrintScreen, so the make code and extended flag here
    // are not used to form its bytes.
    case 0x46: return PcKey{0x37, true, PcKey::Kind::kPrintScreen};
    case 0x47: return Plain(0x46);  // Scroll Lock
    // Pause likewise has its own fixed sequence in KeyBytes, which ignores the make code given
    // here.
    case 0x48: return PcKey{0x45, false, PcKey::Kind::kPause};
    case 0x49: return Extended(0x52);  // Insert
    case 0x4A: return Extended(0x47);  // Home
    case 0x4B: return Extended(0x49);  // Page Up
    case 0x4C: return Extended(0x53);  // Delete
    case 0x4D: return Extended(0x4F);  // End
    case 0x4E: return Extended(0x51);  // Page Down
    case 0x4F: return Extended(0x4D);  // Right
    case 0x50: return Extended(0x4B);  // Left
    case 0x51: return Extended(0x50);  // Down
    case 0x52: return Extended(0x48);  // Up
    case 0x53: return Plain(0x45);     // Num Lock
    case 0x54: return Extended(0x35);  // keypad /
    case 0x55: return Plain(0x37);     // keypad *
    case 0x56: return Plain(0x4A);     // keypad -
    case 0x57: return Plain(0x4E);     // keypad +
    case 0x58: return Extended(0x1C);  // keypad Enter
    case 0x59: return Plain(0x4F);     // keypad 1
    case 0x5A: return Plain(0x50);     // keypad 2
    case 0x5B: return Plain(0x51);     // keypad 3
    case 0x5C: return Plain(0x4B);     // keypad 4
    case 0x5D: return Plain(0x4C);     // keypad 5
    case 0x5E: return Plain(0x4D);     // keypad 6
    case 0x5F: return Plain(0x47);     // keypad 7
    case 0x60: return Plain(0x48);     // keypad 8
    case 0x61: return Plain(0x49);     // keypad 9
    case 0x62: return Plain(0x52);     // keypad 0
    case 0x63: return Plain(0x53);     // keypad .
    case 0x64: return Plain(0x56);     // the extra key of ISO keyboards
    case 0x65: return Extended(0x5D);  // Menu
    case 0xE0: return Plain(0x1D);     // left Ctrl
    case 0xE1: return Plain(0x2A);     // left Shift
    case 0xE2: return Plain(0x38);     // left Alt
    case 0xE3: return Extended(0x5B);  // left Windows
    case 0xE4: return Extended(0x1D);  // right Ctrl
    case 0xE5: return Plain(0x36);     // right Shift
    case 0xE6: return Extended(0x38);  // right Alt
    case 0xE7: return Extended(0x5C);  // right Windows
    default: return std::nullopt;
  }
}

std::vector<uint8_t> KeyBytes(PcKey key, bool down) {
  // The kind decides the bytes. Only kPlain uses make and extended.
  switch (key.kind) {
    case PcKey::Kind::kPrintScreen:
      // Sent as a fake left Shift around the keypad * code, both behind E0h.
      if (down) return {0xE0, 0x2A, 0xE0, 0x37};
      // The release reverses the press: first the key's own release (37h + 80h), then the fake
      // Shift's (2Ah + 80h), each behind E0h.
      return {0xE0, 0xB7, 0xE0, 0xAA};
    case PcKey::Kind::kPause:
      if (down) return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
      // The press sequence already ends with 9Dh and C5h, which are 1Dh and 45h with bit 7 set, so
      // a release adds nothing.
      return {};
    case PcKey::Kind::kPlain: break;
  }
  // A release sets bit 7 of the make code, so Up (E0h 48h) releases as E0h C8h.
  const uint8_t code = down ? key.make : static_cast<uint8_t>(key.make | 0x80);
  if (key.extended) return {0xE0, code};
  return {code};
}

}  // namespace host
