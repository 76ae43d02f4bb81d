// pack's character set agrees with unpack's: every character that pack writes reads back as
// itself, and nothing that pack writes lands on a tall letter.
#include <gtest/gtest.h>

#include "tools/cp437.h"

namespace {

TEST(PackCharset, EveryEncodableCodeReadsBackAsItsCharacter) {
  for (int code = 1; code < 256; ++code) {
    const char32_t c = tools::Cp437ToUnicode(static_cast<uint8_t>(code));
    const auto back = tools::EncodeCp437(c);
    if (code >= tools::kTallFirst && code <= tools::kTallLast) {
      EXPECT_FALSE(back.has_value()) << "code " << code << " holds a tall letter";
      EXPECT_TRUE(tools::HiddenByTallLetters(c)) << code;
      continue;
    }
    ASSERT_TRUE(back.has_value()) << "code " << code << " U+" << std::hex << static_cast<uint32_t>(c);
    EXPECT_EQ(*back, code) << "U+" << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(PackCharset, TypographicFormsBecomePlainOnes) {
  EXPECT_EQ(tools::EncodeCp437(U'\u2019'), '\'');
  EXPECT_EQ(tools::EncodeCp437(U'\u201C'), '"');
  EXPECT_EQ(tools::EncodeCp437(U'\u2014'), '-');
  EXPECT_FALSE(tools::EncodeCp437(U'\u20AC').has_value());  // no euro sign in the font
  EXPECT_FALSE(tools::EncodeCp437(U'\t').has_value());
}

TEST(PackCharset, MalformedUtf8IsFoundWhereItStarts) {
  std::u32string out;
  size_t at = 99;
  EXPECT_TRUE(tools::DecodeUtf8("a\u00e9\u2554", out, at));
  EXPECT_EQ(out, U"a\u00e9\u2554");
  for (const auto& [text, where] : std::vector<std::pair<std::string, size_t>>{
           {"ab\xC3", 2}, {"\xC0\x80", 0}, {"x\xED\xA0\x80", 1}, {"\x80", 0}, {"ok\xE2\x94", 2}}) {
    EXPECT_FALSE(tools::DecodeUtf8(text, out, at)) << where;
    EXPECT_EQ(at, where);
  }
}

}  // namespace
