// UTF-8 to the reader's code page 437, keeping clear of the tall letters in 128..177.
#include "tools/pack_cp437.h"

#include "tools/cp437.h"

namespace tools {

std::optional<uint8_t> EncodeCp437(char32_t c) {
  // Printable ASCII stands for itself. 0x7F and control codes are left to the table search.
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  // Searches the code page from 1 up, skipping the tall-letter codes, so the lowest matching code
  // wins and code 0 is never produced.
  for (int code = 1; code < 256; ++code) {
    if (code >= kTallFirst && code <= kTallLast) continue;
    if (Cp437ToUnicode(static_cast<uint8_t>(code)) == c) return static_cast<uint8_t>(code);
  }
  // Typographic forms that the PC font draws with its plain glyphs.
  switch (c) {
    case 0x2018:
    case 0x2019: return '\'';
    case 0x201C:
    case 0x201D: return '"';
    case 0x2013:
    case 0x2014: return '-';
    case 0x03B2: return 0xE1;  // beta shares the sharp s glyph
    default: return std::nullopt;
  }
}

bool HiddenByTallLetters(char32_t c) {
  for (int code = kTallFirst; code <= kTallLast; ++code)
    if (Cp437ToUnicode(static_cast<uint8_t>(code)) == c) return true;
  return false;
}

bool DecodeUtf8(std::string_view text, std::u32string& out, size_t& bad_at) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      bad_at = i;
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      // A sequence cut off by the end of the text, or broken by a byte that is not 10xxxxxx, is a
      // fault at its lead byte.
      if (i + k >= text.size() || (static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) {
        bad_at = i;
        return false;
      }
      c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum for two bytes), values
    // past U+10FFFF, and UTF-16 surrogates.
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      bad_at = i;
      return false;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return true;
}

std::string EncodeUtf8(char32_t c) {
  std::string s;
  // The value sets the byte count: 0x41 stays one byte, 0xE9 becomes C3 A9, and 0x20AC becomes E2
  // 82 AC.
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace tools
