// Keys as the keyboard sends them: names and host key numbers to set-1 bytes.
#include "host/key_codes.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// A name as a script would give it to KeyByName, with the set-1 bytes KeyBytes must give for its
// press and for its release.
struct NamedKeyCase {
  std::string name;
  Bytes press;
  Bytes release;
};

class NamedKeyBytes : public testing::TestWithParam<NamedKeyCase> {};

// In set 1 a release is the press code with bit 7 set: Enter 1Ch becomes 9Ch, and Up E0h 48h
// becomes E0h C8h, the E0h prefix repeated unchanged.
TEST_P(NamedKeyBytes, PressAndRelease) {
  const auto key = host::KeyByName(GetParam().name);
  ASSERT_TRUE(key.has_value()) << GetParam().name;
  EXPECT_EQ(host::KeyBytes(*key, true), GetParam().press);
  EXPECT_EQ(host::KeyBytes(*key, false), GetParam().release);
}

// Both "Space" and "space", and both "A" and "n", show that case does not matter for these names.
// "0x48" and "0xE048" are raw codes, one byte and E0h-prefixed, taken as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedKeyBytes,
    testing::Values(NamedKeyCase{"Esc", {0x01}, {0x81}}, NamedKeyCase{"Enter", {0x1C}, {0x9C}},
                    NamedKeyCase{"Space", {0x39}, {0xB9}}, NamedKeyCase{"space", {0x39}, {0xB9}},
                    // The separate cursor block: E0h, then the keypad's codes, E0h again on release.
                    NamedKeyCase{"Up", {0xE0, 0x48}, {0xE0, 0xC8}}, NamedKeyCase{"Down", {0xE0, 0x50}, {0xE0, 0xD0}},
                    NamedKeyCase{"Left", {0xE0, 0x4B}, {0xE0, 0xCB}}, NamedKeyCase{"Right", {0xE0, 0x4D}, {0xE0, 0xCD}},
                    NamedKeyCase{"F1", {0x3B}, {0xBB}}, NamedKeyCase{"F3", {0x3D}, {0xBD}},
                    NamedKeyCase{"F10", {0x44}, {0xC4}}, NamedKeyCase{"F11", {0x57}, {0xD7}},
                    NamedKeyCase{"F12", {0x58}, {0xD8}}, NamedKeyCase{"A", {0x1E}, {0x9E}},
                    NamedKeyCase{"n", {0x31}, {0xB1}}, NamedKeyCase{"Y", {0x15}, {0x95}},
                    NamedKeyCase{"Z", {0x2C}, {0xAC}}, NamedKeyCase{"1", {0x02}, {0x82}},
                    NamedKeyCase{"9", {0x0A}, {0x8A}}, NamedKeyCase{"0", {0x0B}, {0x8B}},
                    NamedKeyCase{"0x48", {0x48}, {0xC8}}, NamedKeyCase{"0xE048", {0xE0, 0x48}, {0xE0, 0xC8}},
                    NamedKeyCase{"Delete", {0xE0, 0x53}, {0xE0, 0xD3}}));

// Refused: the empty name; F0 and F13, which lie outside F1 to F12; the zero-padded F01; "Escape",
// since the name here is "Esc"; "0x" with no digits; 0x00; codes with bit 7 set, which set 1 uses
// for releases; a four-digit code without the E0h prefix; and trailing non-hex text.
TEST(KeyNames, UnknownNamesAndCodesAreRefused) {
  for (const char* name :
       {"", "F0", "F13", "F01", "Escape", "AB", "0x", "0x00", "0x80", "0xFF", "0x1234", "0xE080", "0x48g", "-"})
    EXPECT_FALSE(host::KeyByName(name).has_value()) << name;
}

// The list that --help and a script's error give is the list the script parser takes: every
// name in it, each end of its ranges, and its example codes.
TEST(KeyNames, TheListedNamesAreAccepted) {
  // KeyNamesText is one ", "-separated list whose items are names or "X to Y" ranges. The loop
  // stops at the first item that starts with "or ", where the example codes begin.
  const std::string text = host::KeyNamesText();
  size_t listed = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(", ", pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    pos = end + 2;
    if (item.rfind("or ", 0) == 0) break;
    const size_t to = item.find(" to ");
    // For a plain name, `to` is npos, so both entries are the item itself and it is checked and
    // counted twice. For a range such as "F1 to F12", the two entries are its ends. Either way
    // each item adds exactly 2 to `listed`.
    for (const std::string& name : {item.substr(0, to), to == std::string::npos ? item : item.substr(to + 4)}) {
      EXPECT_TRUE(host::KeyByName(name).has_value()) << name;
      ++listed;
    }
  }
  // 21 names plus 3 ranges make 24 items; each item is counted twice, so the total is at least 48.
  EXPECT_GE(listed, 2u * 24);  // 21 names and 3 ranges
  // The example codes must appear in the text and also parse, so the help cannot show a code the
  // parser refuses.
  for (const char* code : {"0x48", "0xE048"}) {
    EXPECT_NE(text.find(code), std::string::npos) << code;
    EXPECT_TRUE(host::KeyByName(code).has_value()) << code;
  }
}

// A USB HID keyboard usage number, with the set-1 bytes expected for its press and release.
struct HidCase {
  int usage;
  Bytes press;
  Bytes release;
};

class HostKeyBytes : public testing::TestWithParam<HidCase> {};

// Each usage here must map to a key, which is then checked through the same KeyBytes as the named
// keys.
TEST_P(HostKeyBytes, PressAndRelease) {
  const auto key = host::KeyForHidUsage(GetParam().usage);
  ASSERT_TRUE(key.has_value()) << GetParam().usage;
  EXPECT_EQ(host::KeyBytes(*key, true), GetParam().press);
  EXPECT_EQ(host::KeyBytes(*key, false), GetParam().release);
}

// The keypad and the cursor block differ only by the E0h prefix: keypad 8 is 48h, Up is E0h 48h.
// Print Screen sends two prefixed pairs and releases them in reverse order. Pause has press bytes
// only, so its release is empty.
INSTANTIATE_TEST_SUITE_P(Cases, HostKeyBytes,
                         testing::Values(HidCase{0x04, {0x1E}, {0x9E}},              // A
                                         HidCase{0x1D, {0x2C}, {0xAC}},              // Z
                                         HidCase{0x1E, {0x02}, {0x82}},              // 1
                                         HidCase{0x27, {0x0B}, {0x8B}},              // 0
                                         HidCase{0x29, {0x01}, {0x81}},              // Esc
                                         HidCase{0x3A, {0x3B}, {0xBB}},              // F1
                                         HidCase{0x45, {0x58}, {0xD8}},              // F12
                                         HidCase{0x52, {0xE0, 0x48}, {0xE0, 0xC8}},  // Up
                                         HidCase{0x60, {0x48}, {0xC8}},              // keypad 8
                                         HidCase{0x4A, {0xE0, 0x47}, {0xE0, 0xC7}},  // Home
                                         HidCase{0x5F, {0x47}, {0xC7}},              // keypad 7
                                         HidCase{0x4E, {0xE0, 0x51}, {0xE0, 0xD1}},  // Page Down
                                         HidCase{0x49, {0xE0, 0x52}, {0xE0, 0xD2}},  // Insert
                                         HidCase{0x58, {0xE0, 0x1C}, {0xE0, 0x9C}},  // keypad Enter
                                         HidCase{0x28, {0x1C}, {0x9C}},              // Enter
                                         HidCase{0x54, {0xE0, 0x35}, {0xE0, 0xB5}},  // keypad /
                                         HidCase{0x38, {0x35}, {0xB5}},              // /
                                         HidCase{0xE0, {0x1D}, {0x9D}},              // left Ctrl
                                         HidCase{0xE4, {0xE0, 0x1D}, {0xE0, 0x9D}},  // right Ctrl
                                         HidCase{0xE6, {0xE0, 0x38}, {0xE0, 0xB8}},  // right Alt
                                         HidCase{
                                             0x46, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},  // Print Screen
                                         HidCase{0x48, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}}));      // Pause

// Among the refused usages, 0xE8 lies just past the modifier usages E0h to E7h, and 0x101 does not
// fit in one byte.
TEST(HostKeys, KeysThatAPcKeyboardLacksSendNothing) {
  for (int usage : {0, 1, 0x66, 0x68, 0x7F, 0xE8, 0x101})
    EXPECT_FALSE(host::KeyForHidUsage(usage).has_value()) << usage;
}

}  // namespace
