// Outputs that cannot be written: a recording (--wav, --trace-ports) or a script's snapshot.
// One line names the file, the run goes on to its end, and its exit code says it failed.
#include <gtest/gtest.h>

#include "host_test_support.h"
#include "platform/dos.h"
#include "viewer/display.h"

namespace {

struct FailingOutput {
  const char* name;
  std::vector<std::string> args;  // $ stands for the scratch folder
  std::string line;               // the one line on standard error, the same substitution
  uint64_t disk_bytes;            // the file size limit during the run, or 0 for none
};

std::string InFolder(std::string text, const std::string& folder) {
  for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, folder);
  return text;
}

void PrintTo(const FailingOutput& c, std::ostream* os) { *os << c.name; }

class OutputFailure : public testing::TestWithParam<FailingOutput> {};

TEST_P(OutputFailure, IsOneLineAndTheRunGoesOnToEndAsAFailure) {
  host_test::ScratchFolder folder;
  const std::string dir = folder.path().string();
  host_test::WriteText(folder / "keep.png", "the user's earlier picture");
  host_test::WriteText(folder / "s.txt", "2 snapshot " + (folder / "keep.png") + "\n");
  for (const char* max_frames : {"1000", "5"}) {
    std::vector<std::string> args = {"--headless", "--data", dir, "--max-frames", max_frames};
    for (const std::string& arg : GetParam().args) args.push_back(InFolder(arg, dir));
    int frames = 0;
    host_test::ReaderRun run;
    {
      std::optional<host_test::FileSizeLimit> disk;
      if (GetParam().disk_bytes) disk.emplace(GetParam().disk_bytes);
      run = host_test::RunReaderCaptured(args, [&] {
        for (; frames < 10; ++frames) vx::WaitVerticalRetrace();
        platform::Exit(0);
      });
    }
    // Ended by the program (0) or by --max-frames (124): either way a failure now.
    EXPECT_EQ(run.exit_code, 1) << max_frames;
    const std::string line = InFolder(GetParam().line, dir) + "\n";
    ASSERT_EQ(run.err.substr(0, line.size()), line);
    EXPECT_EQ(run.err.find("cannot", line.size()), std::string::npos) << run.err;
    EXPECT_GE(frames, 5);
  }
  const auto kept = host_test::ReadBytes(folder / "keep.png");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's earlier picture");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputFailure,
    testing::Values(
        FailingOutput{
            "Wav", {"--wav", "/dev/full"}, "vornelux: --wav: cannot write '/dev/full': No space left on device", 0},
        FailingOutput{"PortTrace",
                      {"--trace-ports", "/dev/full"},
                      "vornelux: --trace-ports: cannot write '/dev/full': No space left on device",
                      0},
        // A snapshot that does not fit on the disk leaves the file it was to replace as it was.
        FailingOutput{"Snapshot", {"--script", "$/s.txt"}, "vornelux: snapshot $/keep.png: File too large", 300}),
    [](const testing::TestParamInfo<FailingOutput>& info) { return std::string(info.param.name); });

}  // namespace
