// vornelux-tool's command line: the commands, their options in either spelling, and the
// lines that refuse the rest.
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/tool_files.h"

namespace {

using tools::ToolCommandLine;

// One command line and the text that Describe is expected to make of its parse.
struct ToolCase {
  std::vector<std::string> args;
  std::string parsed;  // "command: arguments...", "help", "version", or the refusal's line
};

// Folds a parse into one string so that each table row compares the whole result. For kRun it
// writes the command's name, a colon, and then each argument after a space, so {"pack", "src",
// "out"} gives "pack: src out". A refusal returns the parser's error line unchanged.
std::string Describe(const ToolCommandLine& c) {
  switch (c.action) {
    case ToolCommandLine::Action::kHelp: return "help";
    case ToolCommandLine::Action::kVersion: return "version";
    case ToolCommandLine::Action::kRefuse: return c.error;
    // Only kRun falls through, so c.command is dereferenced only on that path.
    case ToolCommandLine::Action::kRun: break;
  }
  std::string text = std::string(c.command->name) + ":";
  for (const auto& a : c.arguments) text += " " + a;
  return text;
}

class ToolCommandLineCases : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolCommandLineCases, Parse) {
  EXPECT_EQ(Describe(tools::ParseToolCommandLine(GetParam().args)), GetParam().parsed);
}

// The first two rows show that "--seconds=5" and "--seconds 5", before or after the paths, parse
// to the same arguments. In both, the option comes after the positional ones. "--help" after a
// command still gives help.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolCommandLineCases,
    testing::Values(
        ToolCase{{"render", "a.vxs", "b.wav", "--seconds=5"}, "render: a.vxs b.wav --seconds 5"},
        ToolCase{{"render", "--seconds", "5", "a.vxs", "b.wav"}, "render: a.vxs b.wav --seconds 5"},
        ToolCase{{"pack", "src", "out"}, "pack: src out"}, ToolCase{{"-h"}, "help"},
        ToolCase{{"render", "--help"}, "help"}, ToolCase{{"-V"}, "version"}, ToolCase{{"--version"}, "version"},
        ToolCase{{}, "vornelux-tool: a command is missing (see --help)"},
        ToolCase{{"draw"}, "vornelux-tool: unknown command 'draw' (see --help)"},
        ToolCase{{"pack", "src", "out", "--seconds=1"}, "vornelux-tool: pack takes no option --seconds (see --help)"},
        ToolCase{{"render", "a", "b", "--second=1"}, "vornelux-tool: unknown option --second (see --help)"},
        ToolCase{{"render", "a", "b", "--seconds"}, "vornelux-tool: option --seconds needs a value (see --help)"}));

// --seconds=S and --seconds S reach render alike: the WAV file holds S seconds.
TEST(ToolCommandLine, RenderSecondsInEitherSpelling) {
  toolfix::ScratchDir dir;
  toolfix::WriteBytes(dir / "song.vxs", toolfix::SmallSong());
  for (const auto& spelling :
       {std::vector<std::string>{"--seconds=0.5"}, std::vector<std::string>{"--seconds", "0.5"}}) {
    std::vector<std::string> args = {"render", (dir / "song.vxs").string(), (dir / "out.wav").string()};
    args.insert(args.end(), spelling.begin(), spelling.end());
    const ToolCommandLine c = tools::ParseToolCommandLine(args);
    ASSERT_EQ(c.action, ToolCommandLine::Action::kRun) << c.error;
    // Standard error is captured to keep run's messages out of the test log, and its text is
    // thrown away.
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.command->run(c.arguments), 0);
    testing::internal::GetCapturedStderr();
    // The expected size is 44 bytes of header plus 22050 frames of 4 bytes. That is 0.5 s at 44100
    // frames a second.
    EXPECT_EQ(toolfix::ReadBytes(dir / "out.wav").size(), 44u + 22050u * 4) << spelling.front();
  }
}

}  // namespace
