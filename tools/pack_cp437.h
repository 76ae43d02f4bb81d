// Text of an issue in the reader's own character set: UTF-8 to code page 437 bytes. Codes
// 128..177 hold the reader's tall letters, so no ordinary character encodes there.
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

// One character as code page 437, or nothing when the reader cannot show it (no such glyph, a
// code that is a tall letter, or a control code other than the picture symbols).
std::optional<uint8_t> EncodeCp437(char32_t c);

// Whether code page 437 has the character at a code that the reader uses for its tall letters
// (most accented letters, some currency signs, the light shades).
bool HiddenByTallLetters(char32_t c);

// Splits UTF-8 into characters. On malformed UTF-8 returns false and sets `bad_at` to the byte
// index of the fault.
bool DecodeUtf8(std::string_view text, std::u32string& out, size_t& bad_at);

// The UTF-8 form of one character.
std::string EncodeUtf8(char32_t c);

}  // namespace tools
