// Scripts: each command, comments and blank lines, and the lines that are refused.
#include "host/script.h"

#include <gtest/gtest.h>

namespace {

using host::ParseScript;

TEST(Script, EachCommandInFileOrder) {
  const auto s = ParseScript(
      "# a comment line\n"
      "\n"
      "10 key Esc down   # released below\n"
      "  10 key 0x48 up\n"
      "12 mouse 626 -3\n"
      "12 button right down\n"
      "\t13 button middle up\r\n"
      "20 snapshot out/page.png\n",
      "s.txt");
  ASSERT_EQ(s.error, "");
  // The comment line and the blank line give no commands, so eight lines yield six commands.
  ASSERT_EQ(s.commands.size(), 6u);

  EXPECT_EQ(s.commands[0].frame, 10u);
  EXPECT_EQ(s.commands[0].line, 3);
  // A key named Esc is looked up by name and must come out as make code 0x01.
  const auto& esc = std::get<host::ScriptKey>(s.commands[0].action);
  EXPECT_EQ(esc.key.make, 0x01);
  EXPECT_TRUE(esc.down);

  // A key written in hex is taken as the make code itself, and it is not marked extended.
  const auto& hex = std::get<host::ScriptKey>(s.commands[1].action);
  EXPECT_EQ(hex.key.make, 0x48);
  EXPECT_FALSE(hex.key.extended);
  EXPECT_FALSE(hex.down);

  // The parser keeps mouse positions as written, including a negative y.
  const auto& mouse = std::get<host::ScriptMouse>(s.commands[2].action);
  EXPECT_EQ(mouse.x, 626);
  EXPECT_EQ(mouse.y, -3);

  // Button names become numbers: right is 1 and middle is 2.
  const auto& right = std::get<host::ScriptButton>(s.commands[3].action);
  EXPECT_EQ(right.button, 1);
  EXPECT_TRUE(right.down);
  const auto& middle = std::get<host::ScriptButton>(s.commands[4].action);
  EXPECT_EQ(middle.button, 2);
  EXPECT_FALSE(middle.down);

  // Two commands may share a frame, as frame 12 does above; only a frame lower than an earlier
  // line's frame is refused.
  EXPECT_EQ(s.commands[5].frame, 20u);
  EXPECT_EQ(s.commands[5].line, 8);
  EXPECT_EQ(std::get<host::ScriptSnapshot>(s.commands[5].action).file, "out/page.png");
}

TEST(Script, AnEmptyScriptHasNoCommands) {
  // A script with only blank lines, comment lines and whitespace is not an error.
  const auto s = ParseScript("\n# nothing\n   \n", "s.txt");
  EXPECT_EQ(s.error, "");
  EXPECT_TRUE(s.commands.empty());
}

// Each case pairs a script text with the exact message expected for it.
struct BadLine {
  std::string text;
  std::string error;  // the whole line on standard error
};

// An unknown key name is answered with the names there are.
std::string Keys() { return "; keys: " + host::KeyNamesText(); }

class BadScript : public testing::TestWithParam<BadLine> {};

TEST_P(BadScript, IsRefusedWithItsLineNumber) {
  const auto s = ParseScript(GetParam().text, "run.txt");
  EXPECT_EQ(s.error, GetParam().error);
  EXPECT_TRUE(s.commands.empty());
}

// Each message starts with the file name and the 1-based line number. A key error also lists the
// known key names, and frame 0 gets its own message, separate from a frame that is not a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScript,
    testing::Values(BadLine{"5 key Esc down\n4 key Esc up\n",
                            "script run.txt:2: frame 4 comes before frame 5 of an earlier line"},
                    BadLine{"# header\n\n1 jump\n", "script run.txt:3: unknown command 'jump'"},
                    BadLine{"1 key Escape down\n", "script run.txt:1: unknown key 'Escape'" + Keys()},
                    BadLine{"1 key 0x80 down\n", "script run.txt:1: unknown key '0x80'" + Keys()},
                    BadLine{"1 key 0xzz down\n", "script run.txt:1: unknown key '0xzz'" + Keys()},
                    BadLine{"1 key Esc pressed\n", "script run.txt:1: expected down or up, not 'pressed'"},
                    BadLine{"1 key Esc\n", "script run.txt:1: expected: <frame> key <KEY> down|up"},
                    BadLine{"x key Esc down\n", "script run.txt:1: 'x' is not a frame number"},
                    BadLine{"-1 key Esc down\n", "script run.txt:1: '-1' is not a frame number"},
                    BadLine{"0 key Esc down\n", "script run.txt:1: frames are numbered from 1"},
                    BadLine{"7\n", "script run.txt:1: a command must follow the frame number"},
                    BadLine{"1 mouse 10\n", "script run.txt:1: expected: <frame> mouse <x> <y>"},
                    BadLine{"1 mouse 10 1.5\n", "script run.txt:1: '1.5' is not a screen position"},
                    BadLine{"1 button left click\n", "script run.txt:1: expected down or up, not 'click'"},
                    BadLine{"1 button back down\n", "script run.txt:1: unknown button 'back'"},
                    BadLine{"1 snapshot\n", "script run.txt:1: expected: <frame> snapshot <FILE.png>"}));

}  // namespace
