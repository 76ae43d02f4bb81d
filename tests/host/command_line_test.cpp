// The reader's command line: host options taken out, the DOS parameters kept in order.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/options.h"
#include "host/runner.h"

namespace {

using host::CommandLine;
using host::ParseCommandLine;

// Arguments that are not host options, single-dash ones such as "-y" among them, become DOS
// parameters in their original order. Options that take a value consume the argument after them.
TEST(CommandLine, HostOptionsAreTakenOutAndParametersKeepTheirOrder) {
  const CommandLine c = ParseCommandLine({"!", "--data", "/tmp/issue", "x", "--headless", "--no-mouse", "--wav",
                                          "out.wav", "-y", "--max-frames", "700", "--free-memory", "450001"});
  ASSERT_EQ(c.action, CommandLine::Action::kRun) << c.error;
  const host::HostOptions& o = c.options;
  EXPECT_EQ(o.dos_arguments, (std::vector<std::string>{"!", "x", "-y"}));
  EXPECT_EQ(o.data_dir, "/tmp/issue");
  EXPECT_TRUE(o.headless);
  EXPECT_FALSE(o.mouse);
  // Sound card and scale 2 are the defaults when no option names them.
  EXPECT_TRUE(o.sound_card);
  EXPECT_EQ(o.wav_file, "out.wav");
  EXPECT_EQ(o.max_frames, 700u);
  EXPECT_EQ(o.free_memory, 450001u);
  EXPECT_EQ(o.scale, 2);
}

TEST(CommandLine, EveryOptionIsUnderstood) {
  const CommandLine c = ParseCommandLine({"--demo", "--script", "s.txt", "--trace-ports", "t.txt", "--no-sound-card",
                                          "--scale", "3", "--fullscreen", "--aspect", "--scale=4"});
  ASSERT_EQ(c.action, CommandLine::Action::kRun) << c.error;
  EXPECT_TRUE(c.options.demo);
  EXPECT_EQ(c.options.script_file, "s.txt");
  EXPECT_EQ(c.options.trace_file, "t.txt");
  EXPECT_FALSE(c.options.sound_card);
  // --scale appears twice here, and the later "--scale=4" wins over the separate "3".
  EXPECT_EQ(c.options.scale, 4);
  EXPECT_TRUE(c.options.fullscreen);
  EXPECT_TRUE(c.options.aspect);
  EXPECT_TRUE(c.options.dos_arguments.empty());
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(ParseCommandLine({"-h"}).action, CommandLine::Action::kHelp);
  // The short forms -h and -V give the same actions, and a DOS parameter before or after them does
  // not change the result.
  EXPECT_EQ(ParseCommandLine({"!", "--version"}).action, CommandLine::Action::kVersion);
  EXPECT_EQ(ParseCommandLine({"-V", "!"}).action, CommandLine::Action::kVersion);
}

TEST(CommandLine, AValueFollowsItsOptionOrIsJoinedByAnEqualsSign) {
  // Only the first equals sign splits option from value, so the data path keeps its own "=".
  const CommandLine c = ParseCommandLine({"--max-frames=10", "--data=/tmp/a=b", "--free-memory", "7", "--scale=3"});
  ASSERT_EQ(c.action, CommandLine::Action::kRun) << c.error;
  EXPECT_EQ(c.options.max_frames, 10u);
  EXPECT_EQ(c.options.data_dir, "/tmp/a=b");
  EXPECT_EQ(c.options.free_memory, 7u);
  EXPECT_EQ(c.options.scale, 3);
  EXPECT_TRUE(c.options.scale_given);
  // scale_given records whether --scale appeared at all, apart from its value, which defaults to 2
  // either way.
  EXPECT_FALSE(ParseCommandLine({}).options.scale_given);
}

// Help needs no display and starts nothing: a window build without one still answers it.
TEST(CommandLine, HelpAndVersionRunNothing) {
  for (const char* arg : {"-h", "-V"}) {
    bool started = false;
    bool window_asked = false;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The third argument records whether the program was started, and the window maker records
    // whether it was asked for. The help or version text must go to standard output, with nothing
    // on standard error.
    const int code = host::RunReader(
        {arg}, host::HostStreams{out, err, -1}, [&] { started = true; },
        [&](host::FrontEndParts, std::string&) -> std::unique_ptr<host::FrontEnd> {
          window_asked = true;
          return nullptr;
        },
        {});
    EXPECT_EQ(code, 0) << arg;
    EXPECT_FALSE(started) << arg;
    EXPECT_FALSE(window_asked) << arg;
    EXPECT_GT(std::ftell(out), 0) << arg;
    EXPECT_EQ(std::ftell(err), 0) << arg;
    std::fclose(out);
    std::fclose(err);
  }
}

// A window maker that finds no display: the run ends with its own code, before anything runs.
TEST(CommandLine, NoDisplayHasItsOwnExitCode) {
  bool started = false;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // A data folder that exists lets the run get as far as asking for a window, whose error then
  // decides the exit code.
  const int code = host::RunReader(
      {"--data", std::filesystem::temp_directory_path().string()}, host::HostStreams{out, err, -1},
      [&] { started = true; },
      [](host::FrontEndParts, std::string& error) -> std::unique_ptr<host::FrontEnd> {
        error = "vornelux: no display found";
        return nullptr;
      },
      {});
  // 69 is the exit code for no display, apart from the 64 of a refused command line.
  EXPECT_EQ(code, 69);
  EXPECT_FALSE(started);
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(out);
  std::fclose(err);
}

struct RefusedCase {
  std::vector<std::string> args;
  std::string names;  // a piece of the one line on standard error
};

class RefusedCommandLine : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, IsRefusedWithOneLineNamingTheProblem) {
  const CommandLine c = ParseCommandLine(GetParam().args);
  EXPECT_EQ(c.action, CommandLine::Action::kRefuse);
  EXPECT_NE(c.error.find(GetParam().names), std::string::npos) << c.error;
  // The message must fit on one line, so no newline may appear anywhere in it.
  EXPECT_EQ(c.error.find('\n'), std::string::npos);
}

// Cases: an unknown option, "--" alone, a value missing at the end, a scale of 0 or 17 or with
// trailing text, and a negative or non-numeric frame count. Also a memory size of 2^32 or empty, a
// value joined to an option that takes none, and --demo together with --data, which names --demo.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCommandLine,
    testing::Values(RefusedCase{{"--bogus"}, "--bogus"}, RefusedCase{{"--"}, "unknown option"},
                    RefusedCase{{"--data"}, "--data"}, RefusedCase{{"--scale", "0"}, "--scale"},
                    RefusedCase{{"--scale", "17"}, "--scale"}, RefusedCase{{"--scale", "2x"}, "--scale"},
                    RefusedCase{{"--max-frames", "-1"}, "--max-frames"},
                    RefusedCase{{"--max-frames", "ten"}, "--max-frames"},
                    RefusedCase{{"--free-memory", "4294967296"}, "--free-memory"},
                    RefusedCase{{"--free-memory", ""}, "--free-memory"}, RefusedCase{{"--headless=yes"}, "--headless"},
                    RefusedCase{{"--max-frames="}, "--max-frames"}, RefusedCase{{"--scale=0"}, "--scale"},
                    RefusedCase{{"--help=me"}, "--help"}, RefusedCase{{"--demo", "--data", "d"}, "--demo"}));

// The whole run refuses before anything starts: exit code 64, nothing on standard output.
TEST(CommandLine, ARefusedRunExitsWith64AndStartsNothing) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  bool started = false;
  // No window maker is given, as the refusal comes before any front end is needed.
  const int code =
      host::RunReader({"--headless", "--frobnicate"}, host::HostStreams{out, err, -1}, [&] { started = true; }, {}, {});
  EXPECT_EQ(code, 64);
  EXPECT_FALSE(started);
  EXPECT_EQ(std::ftell(out), 0);
  EXPECT_GT(std::ftell(err), 0);
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
