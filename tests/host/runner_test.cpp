// Whole runs of the reader from its command line, headless: the console, the script's input
// at its frames, the environment, the exit codes.
#include "host/runner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host_test_support.h"
#include "pc/machine_stop.h"
#include "platform/dos.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "shell/startup.h"
#include "viewer/display.h"

namespace {

using host_test::RunReaderCaptured;

// Runs the real program on an empty data folder with a frame cap far beyond need. The two exit
// codes ruled out are the host's own codes seen below: 64 for a refused command line and 124 for
// the cap.
TEST(HeadlessRun, TheProgramStartsOnAnEmptyDataFolder) {
  host_test::ScratchFolder folder;
  const auto run =
      RunReaderCaptured({"--headless", "--data", folder.path().string(), "--max-frames", "100000"}, vx::ProgramMain);
  EXPECT_NE(run.out.find("Now loading Vornelux Issue #4 - It's just so real!\n"), std::string::npos) << run.out;
  // No data files: the start-up ends by itself, never through the host.
  EXPECT_NE(run.exit_code, 64) << run.err;
  EXPECT_NE(run.exit_code, 124) << run.err;
}

// A script line reads "frame command arguments". The entry samples port 60h and the mouse right
// after each WaitVerticalRetrace, so what it sees at frame N is whatever the script set for frame
// N.
TEST(HeadlessRun, ScriptInputArrivesAtTheStartOfItsFrame) {
  host_test::ScratchFolder folder;
  host_test::WriteText(folder / "s.txt",
                       "3 key Up down\n"
                       "4 mouse 100 150\n"
                       "4 button left down\n"
                       "5 key Up up\n"
                       "6 snapshot " +
                           (folder / "shot.png") + "\n");
  // One byte of port 60h per frame, six in all.
  std::vector<uint8_t> port60;
  platform::MouseRegisters before, after;
  const auto run =
      RunReaderCaptured({"--headless", "--data", folder.path().string(), "--script", folder / "s.txt"}, [&] {
        for (int frame = 1; frame <= 6; ++frame) {
          vx::WaitVerticalRetrace();
          port60.push_back(platform::InPort8(0x60));
          // Mouse function 3 fills bx with the buttons and cx and dx with the position. The call
          // at frame 3 comes before the script's mouse lines at frame 4, and the call at frame 4
          // comes after them.
          if (frame == 3) {
            before.ax = 3;
            platform::MouseInterrupt(before);
          }
          if (frame == 4) {
            after.ax = 3;
            platform::MouseInterrupt(after);
          }
        }
        platform::Exit(0);
      });
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Until the first key event: the release of Enter. The cursor block's E0h comes first and
  // the keyboard controller keeps the last byte.
  EXPECT_EQ(port60, (std::vector<uint8_t>{0x9C, 0x9C, 0x48, 0x48, 0xC8, 0xC8}));
  EXPECT_NE(before.cx, 100);
  EXPECT_EQ(after.cx, 100);
  EXPECT_EQ(after.dx, 150);
  // Bit 0 of bx is the left button, pressed by the script only at frame 4.
  EXPECT_EQ(before.bx & 1, 0);
  EXPECT_EQ(after.bx & 1, 1);
  // The snapshot line at frame 6 must have left a file longer than an 8-byte header.
  EXPECT_GT(host_test::ReadBytes(folder / "shot.png").size(), 8u);
}

TEST(HeadlessRun, ABadScriptLineStopsTheRunBeforeItStarts) {
  host_test::ScratchFolder folder;
  host_test::WriteText(folder / "s.txt", "1 key Esc down\n\n2 fly away\n");
  bool started = false;
  const auto run = RunReaderCaptured({"--headless", "--data", folder.path().string(), "--script", folder / "s.txt"},
                                     [&] { started = true; });
  EXPECT_EQ(run.exit_code, 64);
  EXPECT_FALSE(started);
  EXPECT_EQ(run.err, "script " + (folder / "s.txt") + ":3: unknown command 'fly'\n");
}

// The entry never returns on its own. The cap stops it right after the twelfth retrace, with exit
// 124, one line on standard error and nothing on standard output.
TEST(HeadlessRun, MaxFramesEndsTheRunWith124AndOneLine) {
  host_test::ScratchFolder folder;
  uint64_t frames = 0;
  const auto run = RunReaderCaptured({"--headless", "--data", folder.path().string(), "--max-frames", "12"}, [&] {
    for (;;) {
      vx::WaitVerticalRetrace();
      ++frames;
    }
  });
  EXPECT_EQ(run.exit_code, 124);
  EXPECT_EQ(frames, 12u);
  EXPECT_EQ(run.err, "vornelux: stopped after frame 12 (--max-frames)\n");
  EXPECT_EQ(run.out, "");
}

// "Memory... " is still open when the first mode set comes, so a newline is added once. The
// planar-then-text pair adds no second newline, and the last mode set, after the whole line "Bye",
// adds nothing.
TEST(HeadlessRun, AModeSetOnlyEndsAnOpenConsoleLine) {
  host_test::ScratchFolder folder;
  const auto run = RunReaderCaptured({"--headless", "--max-frames", "1000", "--data", folder.path().string()}, [] {
    platform::ConsoleWrite("Memory... ");
    platform::SetVideoMode(platform::kVideoModePlanar);
    platform::SetVideoMode(platform::kVideoModeText);
    platform::ConsoleWriteLine("Bye");
    platform::SetVideoMode(platform::kVideoModeText);
    platform::Exit(0);
  });
  EXPECT_EQ(run.out, "Memory... \nBye\n");
}

// The exit code is the run-time error's own number. The report starts on a new line after the open
// "Files... ", ends with a newline, and goes to standard output, not to standard error.
TEST(HeadlessRun, ARunTimeErrorReportEndsTheOpenLineAndGivesItsNumber) {
  host_test::ScratchFolder folder;
  const auto run = RunReaderCaptured({"--headless", "--max-frames", "1000", "--data", folder.path().string()}, [] {
    platform::ConsoleWrite("Files... ");
    platform::RunTimeError(100);
  });
  EXPECT_EQ(run.exit_code, 100);
  ASSERT_EQ(run.out.rfind("Files... \nRuntime error 100", 0), 0u) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.err, "");
}

// The pipe holds only "y": a key is available, 'y' is read, and then none is available. The second
// read meets the end of input and stops the machine, so -1 is never pushed and three values
// remain.
TEST(HeadlessRun, ConsoleKeysComeFromAPipeUntilItEnds) {
  host_test::ScratchFolder folder;
  const std::string typed = "y";
  std::vector<int> seen;
  const auto run = RunReaderCaptured(
      {"--headless", "--max-frames", "1000", "--data", folder.path().string()},
      [&] {
        seen.push_back(platform::ConsoleKeyAvailable());
        seen.push_back(platform::ConsoleReadKey());
        seen.push_back(platform::ConsoleKeyAvailable());
        seen.push_back(platform::ConsoleReadKey());  // the end of input stops the machine
        seen.push_back(-1);
      },
      {}, &typed);
  EXPECT_EQ(seen, (std::vector<int>{1, 'y', 0}));
  EXPECT_EQ(run.exit_code, pc::kExitInputEnded);
  EXPECT_NE(run.err.find("standard input ended"), std::string::npos) << run.err;
}

// The empty standard input ends at the mouse prompt. The prompt line is closed with a newline as
// the last output, and the exit code is 66.
TEST(HeadlessRun, InputEndingAtTheMouseQuestionEndsItsLineWithACodeOfItsOwn) {
  host_test::ScratchFolder folder;
  const std::string nothing;
  const auto run = RunReaderCaptured({"--headless", "--max-frames", "1000", "--data", folder.path().string(), "!"},
                                     vx::ProgramMain, {}, &nothing);
  EXPECT_EQ(run.exit_code, 66);  // not 1, which says "not enough memory"
  const std::string prompt = "Do you want to use mouse? (Y/N) \n";
  ASSERT_GE(run.out.size(), prompt.size()) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - prompt.size()), prompt);
  EXPECT_EQ(run.err, "vornelux: standard input ended while the program waited for a key\n");
}

// "!" before the options and "second" after them both reach the program as parameters 1 and 2, in
// that order. --free-memory sets what MemoryFree reports, and with --no-mouse the mouse reset
// (function 0) answers ax 0.
TEST(HeadlessRun, MachineOptionsAndParametersReachTheMachine) {
  host_test::ScratchFolder folder;
  uint32_t free_memory = 0;
  uint16_t mouse_answer = 1;
  std::vector<std::string> parameters;
  const auto run = RunReaderCaptured({"--headless", "--max-frames", "1000", "!", "--data", folder.path().string(),
                                      "--free-memory", "450001", "--no-mouse", "second"},
                                     [&] {
                                       free_memory = platform::MemoryFree();
                                       platform::MouseRegisters reset;
                                       reset.ax = 0;
                                       platform::MouseInterrupt(reset);
                                       mouse_answer = reset.ax;
                                       for (int i = 1; i <= platform::ArgumentCount(); ++i)
                                         parameters.push_back(platform::Argument(i));
                                     });
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(free_memory, 450001u);
  EXPECT_EQ(mouse_answer, 0);
  EXPECT_EQ(parameters, (std::vector<std::string>{"!", "second"}));
}

// Each access becomes one line: direction and width, the port as four hex digits, and the value in
// lowercase hex padded to its width. The in8 of 60h shows 9Ch, the same value a run sees before
// any key event.
TEST(HeadlessRun, ThePortTraceHasOneLineForEachAccess) {
  host_test::ScratchFolder folder;
  const std::string trace = folder / "ports.txt";
  const auto run = RunReaderCaptured(
      {"--headless", "--max-frames", "1000", "--data", folder.path().string(), "--trace-ports", trace}, [] {
        platform::OutPort8(0x323, 0x4C);
        platform::OutPort16(0x324, 0xE600);
        platform::InPort8(0x60);
        platform::Exit(0);
      });
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto bytes = host_test::ReadBytes(trace);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "out8 0323 4c\nout16 0324 e600\nin8 0060 9c\n");
}

// The table of refused command lines, each with the one error line expected for it.
struct RefusedRun {
  const char* name;
  std::vector<std::string> args;  // after --headless --data FOLDER --wav FOLDER/w.wav
  std::string line;               // $ stands for the folder
};

void PrintTo(const RefusedRun& c, std::ostream* os) { *os << c.name; }

class RefusedHeadlessRun : public testing::TestWithParam<RefusedRun> {};

// An argument is swapped for the folder only when it is exactly "$", while in the expected line
// the first "$" is replaced. Every case asks for w.wav, so its absence shows that a refused run
// writes no recording.
TEST_P(RefusedHeadlessRun, SaysWhatIsWrongInOneLineAndStartsNothing) {
  host_test::ScratchFolder folder;
  const std::string dir = folder.path().string();
  std::vector<std::string> args = {"--headless", "--data", dir, "--wav", folder / "w.wav"};
  for (const std::string& arg : GetParam().args) args.push_back(arg == "$" ? dir : arg);
  bool started = false;
  const auto run = RunReaderCaptured(args, [&] { started = true; });
  EXPECT_EQ(run.exit_code, 64);
  EXPECT_FALSE(started);
  std::string line = GetParam().line;
  if (const size_t at = line.find('$'); at != std::string::npos) line.replace(at, 1, dir);
  EXPECT_EQ(run.err, line + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "w.wav"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RefusedHeadlessRun,
    testing::Values(
        // Nothing would end it: the reader leaves only when its user says so.
        RefusedRun{
            "WithoutAnEnd", {}, "vornelux: --headless needs --max-frames N or a --script FILE that leaves the reader"},
        RefusedRun{"ScriptIsAFolder", {"--script", "$"}, "vornelux: --script: '$' is a folder, not a script"},
        // The recording it had already opened is not left behind.
        RefusedRun{"TraceIntoAFolder",
                   {"--max-frames", "10", "--trace-ports", "$"},
                   "vornelux: --trace-ports: cannot write '$': Is a directory"}),
    [](const testing::TestParamInfo<RefusedRun>& info) { return std::string(info.param.name); });

// A run refused while it opens its recordings leaves the files of an earlier run whole, the
// one it opened first included.
TEST(HeadlessRun, ARefusedRecordingLeavesEarlierRecordingsAlone) {
  // Both orders are tried: a good recording first and then a folder as the other output. After the
  // refusal, both earlier files keep their sizes: "an earlier recording" is 20 bytes and "an
  // earlier trace" is 16.
  host_test::ScratchFolder folder;
  const std::string wav = folder / "last.wav", trace = folder / "last.txt";
  struct Case {
    std::vector<std::string> outputs;
  };
  for (const Case& c : {Case{{"--wav", wav, "--trace-ports", folder.path().string()}},
                        Case{{"--trace-ports", trace, "--wav", folder.path().string()}}}) {
    host_test::WriteText(wav, "an earlier recording");
    host_test::WriteText(trace, "an earlier trace");
    std::vector<std::string> args = {"--headless", "--max-frames", "10", "--data", folder.path().string()};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    bool started = false;
    const auto run = RunReaderCaptured(args, [&] { started = true; });
    EXPECT_EQ(run.exit_code, 64) << run.err;
    EXPECT_FALSE(started);
    EXPECT_EQ(host_test::ReadBytes(wav).size(), 20u) << c.outputs[0];
    EXPECT_EQ(host_test::ReadBytes(trace).size(), 16u) << c.outputs[0];
  }
}

// A --data folder that does not exist is refused with 64, and the message names the path.
TEST(HeadlessRun, ADataFolderThatIsNotThereIsABadValue) {
  host_test::ScratchFolder folder;
  const auto run = RunReaderCaptured({"--headless", "--max-frames", "1000", "--data", folder / "missing"}, [] {});
  EXPECT_EQ(run.exit_code, 64);
  EXPECT_NE(run.err.find("missing"), std::string::npos);
}

// --demo needs an issue built into the program; this build has none, so the run is refused with 64
// and that exact line.
TEST(HeadlessRun, ADemoWithoutABuiltInIssueIsRefused) {
  const auto run = RunReaderCaptured({"--headless", "--max-frames", "1000", "--demo"}, [] {});
  EXPECT_EQ(run.exit_code, 64);
  EXPECT_EQ(run.err, "vornelux: this build has no built-in demo issue\n");
}

// No --headless means a window is wanted. A build without one ends with 69 before the entry runs,
// and its message points to --headless.
TEST(HeadlessRun, WithoutAWindowBuildAWindowedRunSaysSo) {
  host_test::ScratchFolder folder;
  bool started = false;
  host_test::WriteText(folder / "last.wav", "the recording of an earlier run");
  const auto run =
      RunReaderCaptured({"--data", folder.path().string(), "--wav", folder / "last.wav"}, [&] { started = true; });
  // Its own code: 1 is the program's "not enough memory".
  EXPECT_EQ(run.exit_code, 69);
  EXPECT_FALSE(started);
  EXPECT_NE(run.err.find("no display"), std::string::npos);
  EXPECT_NE(run.err.find("--headless"), std::string::npos);
  // A run that never started records nothing over the last one.
  const auto kept = host_test::ReadBytes(folder / "last.wav");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the recording of an earlier run");
}

// The host environment given to the run, the extra arguments, and the ULTRASND value the program
// must read.
struct EnvironmentCase {
  const char* name;
  std::map<std::string, std::string> host;
  std::vector<std::string> args;
  std::string seen;
};

class MachineEnvironment : public testing::TestWithParam<EnvironmentCase> {};

// The entry reads ULTRASND and PATH through the machine's environment; PATH=/bin must pass through
// in every case. `seen` starts as "unread", so an entry that never ran cannot pass.
TEST_P(MachineEnvironment, UltrasndFollowsTheCard) {
  host_test::ScratchFolder folder;
  std::vector<std::string> args = {"--headless", "--max-frames", "1000", "--data", folder.path().string()};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  std::string seen = "unread";
  std::string path;
  const auto run = RunReaderCaptured(
      args,
      [&] {
        seen = platform::GetEnvironment("ULTRASND");
        path = platform::GetEnvironment("PATH");
      },
      GetParam().host);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(seen, GetParam().seen);
  EXPECT_EQ(path, "/bin");
}

// With no ULTRASND on the host, the machine gets 220,1,1,7,11. A host value, even an empty one, is
// passed unchanged. With --no-sound-card the program reads it as empty, even when the host sets
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, MachineEnvironment,
    testing::Values(EnvironmentCase{"NoneOnTheHost", {{"PATH", "/bin"}}, {}, "220,1,1,7,11"},
                    EnvironmentCase{"TheHostsOwn", {{"PATH", "/bin"}, {"ULTRASND", "240,5,5,5,5"}}, {}, "240,5,5,5,5"},
                    EnvironmentCase{"EmptyCountsAsSet", {{"PATH", "/bin"}, {"ULTRASND", ""}}, {}, ""},
                    EnvironmentCase{
                        "NoCard", {{"PATH", "/bin"}, {"ULTRASND", "220,1,1,7,11"}}, {"--no-sound-card"}, ""}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.name); });

}  // namespace
