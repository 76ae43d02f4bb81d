// A browser's key codes reach the keyboard controller as the same keys' set-1 bytes.
#include "host/dom_key_codes.h"

#include <gtest/gtest.h>

#include "host/key_codes.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct DomKeyCase {
  std::string code;
  Bytes press;  // empty: not a key of the PC keyboard
};

class DomKeyBytes : public testing::TestWithParam<DomKeyCase> {};

TEST_P(DomKeyBytes, Press) {
  const DomKeyCase& c = GetParam();
  const auto usage = host::HidUsageForDomCode(c.code);
  if (c.press.empty()) {
    EXPECT_FALSE(usage.has_value()) << c.code;
    return;
  }
  ASSERT_TRUE(usage.has_value()) << c.code;
  const auto key = host::KeyForHidUsage(*usage);
  ASSERT_TRUE(key.has_value()) << c.code;
  EXPECT_EQ(host::KeyBytes(*key, true), c.press) << c.code;
}

INSTANTIATE_TEST_SUITE_P(Cases, DomKeyBytes,
                         testing::Values(
                             // The reader's own keys.
                             DomKeyCase{"Escape", {0x01}}, DomKeyCase{"Enter", {0x1C}}, DomKeyCase{"Space", {0x39}},
                             DomKeyCase{"F1", {0x3B}}, DomKeyCase{"F2", {0x3C}}, DomKeyCase{"F3", {0x3D}},
                             DomKeyCase{"ArrowUp", {0xE0, 0x48}}, DomKeyCase{"ArrowDown", {0xE0, 0x50}},
                             DomKeyCase{"ArrowLeft", {0xE0, 0x4B}}, DomKeyCase{"ArrowRight", {0xE0, 0x4D}},
                             // Letters and digits by place: the first and last of each row of names.
                             DomKeyCase{"KeyA", {0x1E}}, DomKeyCase{"KeyZ", {0x2C}}, DomKeyCase{"KeyY", {0x15}},
                             DomKeyCase{"KeyN", {0x31}}, DomKeyCase{"Digit1", {0x02}}, DomKeyCase{"Digit9", {0x0A}},
                             DomKeyCase{"Digit0", {0x0B}}, DomKeyCase{"F10", {0x44}}, DomKeyCase{"F11", {0x57}},
                             DomKeyCase{"F12", {0x58}}, DomKeyCase{"Numpad1", {0x4F}}, DomKeyCase{"Numpad0", {0x52}},
                             DomKeyCase{"NumpadEnter", {0xE0, 0x1C}}, DomKeyCase{"ControlRight", {0xE0, 0x1D}},
                             DomKeyCase{"ShiftLeft", {0x2A}}, DomKeyCase{"Delete", {0xE0, 0x53}},
                             // Names that are no key of a PC keyboard, or no key code at all.
                             DomKeyCase{"F13", {}}, DomKeyCase{"F0", {}}, DomKeyCase{"F01", {}}, DomKeyCase{"Key", {}},
                             DomKeyCase{"KeyAB", {}}, DomKeyCase{"Keya", {}}, DomKeyCase{"Digit", {}},
                             DomKeyCase{"AudioVolumeUp", {}}, DomKeyCase{"", {}}));

}  // namespace
