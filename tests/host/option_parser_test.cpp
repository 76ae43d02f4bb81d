// The command-line parser that both programs use: options of a table with their values, in
// either spelling, and every other argument kept in order.
#include "host/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr host::OptionDef kTable[] = {
    {1, "--help", 'h', "", "this text"},
    {2, "--seconds", 0, "S", "how long"},
    {3, "--a-rather-long-option", 0, "VALUE", "first line\nsecond line"},
};

struct ParseCase {
  std::vector<std::string> args;
  std::string parsed;  // "id=value" for each option, then "|" and the operands, or "error: ..."
};

std::string Describe(const host::ParsedArguments& p) {
  if (!p.error.empty()) return "error: " + p.error;
  std::string text;
  for (const auto& use : p.options) text += std::to_string(use.def->id) + "=" + use.value + " ";
  text += "|";
  for (const auto& operand : p.operands) text += " " + operand;
  return text;
}

class OptionParser : public testing::TestWithParam<ParseCase> {};

TEST_P(OptionParser, Parses) { EXPECT_EQ(Describe(host::ParseArguments(GetParam().args, kTable)), GetParam().parsed); }

INSTANTIATE_TEST_SUITE_P(Cases, OptionParser,
                         testing::Values(ParseCase{{"song", "--seconds", "5", "out.wav"}, "2=5 | song out.wav"},
                                         ParseCase{{"--seconds=5", "song"}, "2=5 | song"},
                                         ParseCase{{"--seconds=a=b"}, "2=a=b |"},
                                         // A value that looks like an option is still the value.
                                         ParseCase{{"--seconds", "--help"}, "2=--help |"},
                                         ParseCase{{"-h", "x"}, "1= | x"},
                                         // Short names the table lacks, and anything else, are operands.
                                         ParseCase{{"-y", "!", "-", "-hh"}, "| -y ! - -hh"},
                                         ParseCase{{"--seconds"}, "error: option --seconds needs a value"},
                                         ParseCase{{"--seconds="}, "error: option --seconds needs a value"},
                                         ParseCase{{"--help=yes"}, "error: option --help takes no value"},
                                         ParseCase{{"--sec", "5"}, "error: unknown option --sec"},
                                         ParseCase{{"--"}, "error: unknown option --"}));

TEST(OptionParser, HelpHasTwoColumns) {
  EXPECT_EQ(host::OptionsHelp(kTable),
            "  -h, --help            this text\n"
            "      --seconds S       how long\n"
            "      --a-rather-long-option VALUE\n"
            "                        first line\n"
            "                        second line\n");
}

}  // namespace
