// Code page 437 both ways, keeping clear of the tall letters in 128..177, and UTF-8.
#include "tools/cp437.h"

namespace tools {

namespace {

// Codes 0..31 and 127..255; 32..126 are ASCII.
constexpr char32_t kLow[32] = {U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙',
                               U'♂', U'♀', U'♪', U'♫', U'☼', U'►', U'◄', U'↕', U'‼', U'¶', U'§',
                               U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};

// Codes 127 to 255 in order, so code c is at index c − 127. The last entry, code 255, is the
// no-break space.
constexpr char32_t kHigh[129] = {
    U'⌂', U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê',     U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö',     U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ', U'á',
    U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬',     U'½', U'¼', U'¡', U'«', U'»', U'░', U'▒',
    U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',     U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬',
    U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠',     U'═', U'╬', U'╧', U'╨', U'╤', U'╥', U'╙',
    U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌',     U'▐', U'▀', U'α', U'ß', U'Γ', U'π', U'Σ',
    U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε',     U'∩', U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡',
    U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0'};

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  // Codes 0 to 31 come from kLow, 32 to 126 are themselves, and the rest come from kHigh.
  if (code < 32) return kLow[code];
  if (code < 127) return code;
  return kHigh[code - 127];
}

char32_t ArticleCharToUnicode(uint8_t code) {
  // In the tall-letter range an odd code is a space and an even code a letter. (code − kTallFirst)
  // / 2 counts letters from A, two codes to each, so an even code kTallFirst + 4 gives 'C'.
  if (code >= kTallFirst && code <= kTallLast)
    return (code & 1) ? U' ' : static_cast<char32_t>(U'A' + (code - kTallFirst) / 2);
  return Cp437ToUnicode(code);
}

std::optional<uint8_t> EncodeCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  // ASCII is handled above, so the search starts at 1 and the first matching code wins.
  // Tall-letter codes are skipped, so a character found only there gets no code and falls through
  // to the switch below.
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

// True for exactly the characters that EncodeCp437's search skips, because their code lies in the
// tall-letter range.
bool HiddenByTallLetters(char32_t c) {
  for (int code = kTallFirst; code <= kTallLast; ++code)
    if (Cp437ToUnicode(static_cast<uint8_t>(code)) == c) return true;
  return false;
}

// Decodes one sequence at a time. On failure, bad_at is the offset of the failing sequence's first
// byte, and out keeps what was decoded before it. Lead bytes 0x80 to 0xBF and 0xF8 and up are
// refused.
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
      // A sequence cut off by the end of the text, or with a byte that is not of the form
      // 10xxxxxx, fails at its first byte.
      if (i + k >= text.size() || (static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) {
        bad_at = i;
        return false;
      }
      c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms, values past U+10FFFF and surrogates are refused. For example, C0 80 decodes
    // to 0, which is below the 0x80 that a two-byte form needs.
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      bad_at = i;
      return false;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return true;
}

// Picks 1 to 4 bytes by value: U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string EncodeUtf8(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  return s;
}

}  // namespace tools
