// The reader's character set: code page 437 to Unicode, and the tall letters that the font
// holds in codes 128..177 once prepared.
#pragma once
#include <cstdint>
#include <string>

namespace tools {

// The Unicode character that code page 437 shows for a byte (a blank for 0).
char32_t Cp437ToUnicode(uint8_t code);

// A character of an article as the reader draws it: a tall letter's upper code as its
// capital, its lower code as a blank, every other code through code page 437.
char32_t ArticleCharToUnicode(uint8_t code);

void AppendUtf8(std::string& out, char32_t c);

}  // namespace tools
