// The reader's character set both ways: code page 437 to Unicode and back, the tall letters
// that the font holds in codes 128..177 once prepared, and the UTF-8 that texts come in as.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The first tall-letter code and the codes of letter 'A'..'Y' (upper cell, lower cell below it).
constexpr uint8_t kTallFirst = 128;
constexpr uint8_t kTallLast = 177;
inline uint8_t TallUpper(char letter) { return static_cast<uint8_t>(kTallFirst + 2 * (letter - 'A')); }
inline uint8_t TallLower(char letter) { return static_cast<uint8_t>(TallUpper(letter) + 1); }

// The Unicode character that code page 437 shows for a byte (a blank for 0).
char32_t Cp437ToUnicode(uint8_t code);

// A character of an article as the reader draws it: a tall letter's upper code as its
// capital, its lower code as a blank, every other code through code page 437.
char32_t ArticleCharToUnicode(uint8_t code);

// One character as code page 437, or nothing when the reader cannot show it (no such glyph, a
// code that is a tall letter, or a control code other than the picture symbols).
std::optional<uint8_t> EncodeCp437(char32_t c);

// Whether code page 437 has the character at a code that the reader uses for its tall letters
// (most accented letters, some currency signs, the light shades).
bool HiddenByTallLetters(char32_t c);

// Splits UTF-8 into characters. On malformed UTF-8 returns false and sets `bad_at` to the byte
// index of the fault.
bool DecodeUtf8(std::string_view text, std::u32string& out, size_t& bad_at);

void AppendUtf8(std::string& out, char32_t c);

// The UTF-8 form of one character.
std::string EncodeUtf8(char32_t c);

}  // namespace tools
