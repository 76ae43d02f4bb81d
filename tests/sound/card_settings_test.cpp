// The card's base port read from ULTRASND.
#include "sound/card_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pc/machine.h"

namespace {

// The port read with the variable set to `value` (unset when nullopt); nullopt when failed.
std::optional<uint16_t> PortFor(std::optional<std::string> value) {
  // Each call builds its own machine, so the variable set for one case never carries over to the
  // next.
  pc::MachineConfig config;
  if (value) config.environment["ULTRASND"] = *value;
  pc::Machine m(config);
  std::optional<uint16_t> result;
  // ReadCardSettings runs inside Run because it reads the machine's environment, not the host's.
  m.Run([&] { result = vx::ReadCardSettings(); });
  return result;
}

TEST(CardSettings, TheFirstFieldIsTheBasePortInHex) {
  // Leading blanks and commas are passed over, but a blank left after a comma, or a leading
  // semicolon, dot, colon, sign or letter, empties the first field. The field is read as hex;
  // values past 32 bits fail, and others keep only their low 16 bits, so 10220 gives 0220h.
  const struct {
    const char* value;
    std::optional<uint16_t> port;
  } cases[] = {
      {"220,1,1,7,11", 0x220}, {"240", 0x240},         {"2a0;5", 0x2A0},
      {"260.1", 0x260},        {"220:x", 0x220},       {"   220,1", 0x220},
      {",,220", 0x220},        {"  ,220", 0x220},      {", 220", std::nullopt},
      {";220", std::nullopt},  {".220", std::nullopt}, {":220", std::nullopt},
      {"x220", std::nullopt},  {"+220", std::nullopt}, {"-220", std::nullopt},
      {"2 20", 0x2},           {"1220", 0x1220},       {"10220", 0x0220},
      {"0000000220", 0x220},   {"FFFFFFFF", 0xFFFF},   {"100000000", std::nullopt},
      {"   ", std::nullopt},   {",,,", std::nullopt},  {"  ,,", std::nullopt},
      {"zz", std::nullopt},    {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PortFor(c.value), c.port) << '"' << c.value << '"';
  EXPECT_EQ(PortFor(std::nullopt), std::nullopt);
}

TEST(CardSettings, ExtractFieldSplitsAtNormalisedBlanks) {
  const std::string text = "a  b,c";
  EXPECT_EQ(vx::ExtractField(text, 1), "a");
  EXPECT_EQ(vx::ExtractField(text, 2), "b");
  EXPECT_EQ(vx::ExtractField(text, 3), "c");
  EXPECT_EQ(vx::ExtractField(text, 4), "");
  // A blank left behind the removed commas starts the text: field 1 is empty.
  EXPECT_EQ(vx::ExtractField(", 220", 1), "");
  EXPECT_EQ(vx::ExtractField(", 220", 2), "220");
  EXPECT_EQ(vx::ExtractField("a b ", 3), "");
}

TEST(CardSettings, OnlyTheFirst255CharactersCount) {
  // "220 " plus the 251 x's fill the 255 counted characters exactly, so " second" is cut off and
  // field 3 is empty.
  const std::string long_text = "220 " + std::string(251, 'x') + " second";
  EXPECT_EQ(vx::ExtractField(long_text, 2), std::string(251, 'x'));
  EXPECT_EQ(vx::ExtractField(long_text, 3), "");
  // With 254 leading blanks only the "2" falls inside the limit, giving 2h; with 255 blanks
  // nothing of the number is left.
  EXPECT_EQ(PortFor(std::string(255, ' ') + "220"), std::nullopt);
  EXPECT_EQ(PortFor(std::string(254, ' ') + "220"), 0x2);
  EXPECT_EQ(PortFor(std::string(252, ' ') + "220"), 0x220);
}

}  // namespace
