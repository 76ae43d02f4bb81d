// The card's base port from the ULTRASND environment variable.
#include "sound/card_settings.h"

#include "platform/dos.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

namespace {

// Input text, including the environment variable's value, is cut to its first 255 characters
// before anything else reads it.
constexpr size_t kTextLimit = 255;

bool IsSeparator(char c) { return c == ',' || c == ';' || c == '.' || c == ':'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "$" followed by the text as a hexadecimal number below 2^32.
bool ReadHex(const std::string& text, uint32_t& value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<uint64_t>(d);
    // The limit is checked after every digit, so the 64-bit sum never holds more than nine hex
    // digits and any ninth significant digit refuses the whole text.
    if (v > 0xFFFFFFFFull) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

// Field n counts from 1, so an n of 0 or less yields an empty string. Example: ",,240;5" has its
// leading commas dropped and becomes "240 5", so field 1 is "240". A trailing separator leaves an
// empty last field.
std::string ExtractField(const std::string& text, int n) {
  std::string w = text.substr(0, kTextLimit);
  size_t skip = 0;
  while (skip < w.size() && w[skip] == ' ') ++skip;
  while (skip < w.size() && w[skip] == ',') ++skip;
  w.erase(0, skip);
  std::string normal;
  for (char c : w) {
    const char d = IsSeparator(c) ? ' ' : c;
    if (d == ' ' && !normal.empty() && normal.back() == ' ') continue;
    normal.push_back(d);
  }
  int field = 1;
  size_t begin = 0;
  for (;;) {
    const size_t end = normal.find(' ', begin);
    if (field == n) return normal.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (end == std::string::npos) return {};
    begin = end + 1;
    ++field;
  }
}

std::optional<uint16_t> ReadCardSettings() {
  const std::string s = platform::GetEnvironment("ULTRASND").substr(0, kTextLimit);
  if (s.empty()) return std::nullopt;
  uint32_t value = 0;
  if (!ReadHex(ExtractField(s, 1), value)) return std::nullopt;
  // Only the low 16 bits are kept: "10240" reads as 10240h and gives port 0240h.
  return static_cast<uint16_t>(value & 0xFFFF);
}

}  // namespace vx
