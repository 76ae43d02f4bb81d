// The reader's command line: host options taken out, the DOS parameters kept in order.
#include <gtest/gtest.h>

#include "host/options.h"
#include "host/runner.h"

namespace {

using host::CommandLine;
using host::ParseCommandLine;

TEST(CommandLine, HostOptionsAreTakenOutAndParametersKeepTheirOrder) {
  const CommandLine c = ParseCommandLine({"!", "--data", "/tmp/issue", "x", "--headless", "--no-mouse", "--wav",
                                          "out.wav", "-y", "--max-frames", "700", "--free-memory", "450001"});
  ASSERT_EQ(c.action, CommandLine::Action::kRun) << c.error;
  const host::HostOptions& o = c.options;
  EXPECT_EQ(o.dos_arguments, (std::vector<std::string>{"!", "x", "-y"}));
  EXPECT_EQ(o.data_dir, "/tmp/issue");
  EXPECT_TRUE(o.headless);
  EXPECT_FALSE(o.mouse);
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
  EXPECT_EQ(c.options.scale, 4);
  EXPECT_TRUE(c.options.fullscreen);
  EXPECT_TRUE(c.options.aspect);
  EXPECT_TRUE(c.options.dos_arguments.empty());
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(ParseCommandLine({"--help"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(ParseCommandLine({"!", "--version"}).action, CommandLine::Action::kVersion);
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
  EXPECT_EQ(c.error.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCommandLine,
                         testing::Values(RefusedCase{{"--bogus"}, "--bogus"}, RefusedCase{{"--"}, "unknown option"},
                                         RefusedCase{{"--data"}, "--data"}, RefusedCase{{"--scale", "0"}, "--scale"},
                                         RefusedCase{{"--scale", "17"}, "--scale"},
                                         RefusedCase{{"--scale", "2x"}, "--scale"},
                                         RefusedCase{{"--max-frames", "-1"}, "--max-frames"},
                                         RefusedCase{{"--max-frames", "ten"}, "--max-frames"},
                                         RefusedCase{{"--free-memory", "4294967296"}, "--free-memory"},
                                         RefusedCase{{"--free-memory", ""}, "--free-memory"},
                                         RefusedCase{{"--headless=yes"}, "--headless"},
                                         RefusedCase{{"--demo", "--data", "d"}, "--demo"}));

// The whole run refuses before anything starts: exit code 64, nothing on standard output.
TEST(CommandLine, ARefusedRunExitsWith64AndStartsNothing) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  bool started = false;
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
