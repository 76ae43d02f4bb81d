// Start-up and shutdown: the console's lines on every path, the exit codes, the mouse question.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/viewer_issue_files.h"

namespace {

using viewer_test::FileOf;

// Presses keys at given frames and switches the machine off when its script has run out.
struct ScriptedHost : pc::MachineHost {
  std::multimap<uint64_t, uint8_t> keys;  // frame -> scan code byte
  uint64_t stop_at = 4000;
  pc::Machine* machine = nullptr;
  void OnRetrace(uint64_t frame, bool) override {
    auto range = keys.equal_range(frame);
    for (auto it = range.first; it != range.second; ++it) machine->keyboard().Enqueue(it->second);
    if (range.first != range.second) {
      machine->NotifyInput();
      machine->DeliverKeyboard();
    }
    if (frame >= stop_at) throw pc::MachineStop{99, "", "stopped by the test"};
  }
};

pc::MemoryFiles IssueFiles() {
  pc::MemoryFiles files = viewer_test::ArticleFiles({viewer_test::ColumnText({"\"Second", "Hello"}), "Second"});
  files["DATA.003"] = FileOf(pc::FileBytes(60000, 0));
  files["DATA.004"] = FileOf(pc::FileBytes(30720, 0));
  files["DATA.005"] = FileOf(pc::FileBytes(400, 0));
  files["DATA.006"] = FileOf(pc::FileBytes(400, 0));
  return files;
}

struct ProgramRun {
  int code = 0;
  std::string console;
};

// Runs the whole program; Esc (pressed at frame 400, released at 404) leaves from the
// contents page.
ProgramRun RunProgram(pc::MachineConfig config, bool press_escape = true) {
  ScriptedHost host;
  if (press_escape) {
    host.keys.insert({400, 0x01});
    host.keys.insert({404, 0x81});
  }
  pc::Machine machine(std::move(config), &host);
  host.machine = &machine;
  ProgramRun run;
  run.code = machine.Run([] { vx::ProgramMain(); });
  run.console = machine.console_output();
  return run;
}

pc::MachineConfig Config() {
  pc::MachineConfig config;
  config.files = IssueFiles();
  config.environment["ULTRASND"] = "220,1,1,7,11";
  return config;
}

const std::string kBanner =
    "Now loading Vornelux Issue #4 - It's just so real!\n"
    "Please wait a sec (or two)...(or three)... (or more)...\n"
    "\n";
const std::string kFarewell = "Bye 4 now!\n\nRemember to vote for next issue of Vornelux!!\n\n\n";

TEST(StartUp, EverythingPresentPrintsEveryCheckAndLeavesWithTheFarewell) {
  const ProgramRun run = RunProgram(Config());
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console, kBanner +
                             "Run with parameter ! for config.\n"
                             "Memory... Ok!\n"
                             "Files... Ok!\n"
                             "Mouse... Ok!\n"
                             "Music... Ok!\n" +
                             kFarewell);
}

TEST(StartUp, TheMouseQuestionTakesOnlyYOrNAndShowsTheLetterTwice) {
  struct Case {
    std::string typed;
    const char* lines;
  };
  const Case cases[] = {
      {"y", "Do you want to use mouse? (Y/N) Y\nY\nMemory... Ok!\nFiles... Ok!\nMouse... Ok!\n"},
      {"n", "Do you want to use mouse? (Y/N) N\nN\nMemory... Ok!\nFiles... Ok!\nMouse... not found!\n"},
      {"x7 q\ry", "Do you want to use mouse? (Y/N) Y\nY\nMemory... Ok!\nFiles... Ok!\nMouse... Ok!\n"},
  };
  for (const Case& c : cases) {
    pc::MachineConfig config = Config();
    config.arguments = {"!"};
    config.console_keys = c.typed;
    const ProgramRun run = RunProgram(config);
    EXPECT_EQ(run.code, 0) << c.typed;
    EXPECT_EQ(run.console, kBanner + "\n" + c.lines + "Music... Ok!\n" + kFarewell) << c.typed;
  }
}

TEST(StartUp, AnswerNoNeverResetsTheMouseDriver) {
  pc::MachineConfig config = Config();
  config.arguments = {"!"};
  config.console_keys = "n";
  ScriptedHost host;
  host.keys = {{400, 0x01}, {404, 0x81}};
  pc::Machine machine(std::move(config), &host);
  host.machine = &machine;
  machine.mouse().MoveTo(500, 150);
  EXPECT_EQ(machine.Run([] { vx::ProgramMain(); }), 0);
  // A reset would have centred the driver's pointer.
  EXPECT_EQ(machine.mouse().x(), 500);
  EXPECT_EQ(machine.mouse().y(), 150);
}

TEST(StartUp, AParameterOtherThanExactlyTheExclamationMarkIsNotAsked) {
  pc::MachineConfig config = Config();
  config.arguments = {"!!"};
  const ProgramRun run = RunProgram(config);
  EXPECT_NE(run.console.find("Run with parameter ! for config.\n"), std::string::npos);
  EXPECT_EQ(run.console.find("Do you want"), std::string::npos);
}

TEST(StartUp, TooLittleMemoryEndsWithExitCodeOne) {
  for (uint32_t free : {450000u, 450001u}) {
    pc::MachineConfig config = Config();
    config.free_memory = free;
    const ProgramRun run = RunProgram(config);
    if (free == 450000u) {
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(run.console, kBanner + "Run with parameter ! for config.\nMemory... not enough\n");
    } else {
      EXPECT_NE(run.console.find("Memory... Ok!\n"), std::string::npos);
    }
  }
}

TEST(StartUp, AMissingDataFileEndsWithExitCodeTwo) {
  for (const char* missing : {"DATA.001", "DATA.002", "DATA.003", "DATA.004"}) {
    pc::MachineConfig config = Config();
    config.files.erase(missing);
    const ProgramRun run = RunProgram(config);
    EXPECT_EQ(run.code, 2) << missing;
    EXPECT_EQ(run.console,
              kBanner + "Run with parameter ! for config.\nMemory... Ok!\nFiles... cannot find datafile(s)\n")
        << missing;
  }
}

TEST(StartUp, WithoutCardSettingsTheReaderRunsSilent) {
  pc::MachineConfig config = Config();
  config.environment.erase("ULTRASND");
  config.sound_card = false;
  config.record_ports = true;
  ScriptedHost host;
  host.keys = {{400, 0x3B}, {402, 0xBB}, {450, 0x01}, {454, 0x81}};  // F1 does nothing
  pc::Machine machine(std::move(config), &host);
  host.machine = &machine;
  EXPECT_EQ(machine.Run([] { vx::ProgramMain(); }), 0);
  EXPECT_NE(machine.console_output().find("Mouse... Ok!\nCannot detect ULTRASND environment string\nBye 4 now!"),
            std::string::npos);
  EXPECT_EQ(machine.console_output().find("Music... "), std::string::npos);
  // The card is never touched, and the timer keeps its standard rate.
  for (const auto& access : machine.port_trace()) {
    EXPECT_FALSE(access.port >= 0x220 && access.port < 0x330) << pc::FormatPortAccess(access);
    EXPECT_NE(access.port, 0x43) << pc::FormatPortAccess(access);
  }
}

TEST(StartUp, AMissingSongFileLeavesTheMusicLineOpenAndTheCardSilenced) {
  for (const char* missing : {"DATA.005", "DATA.006"}) {
    pc::MachineConfig config = Config();
    config.files.erase(missing);
    ScriptedHost host;
    host.keys = {{400, 0x01}, {404, 0x81}};
    pc::Machine machine(std::move(config), &host);
    host.machine = &machine;
    EXPECT_EQ(machine.Run([] { vx::ProgramMain(); }), 0) << missing;
    EXPECT_NE(machine.console_output().find("Mouse... Ok!\nMusic... Bye 4 now!"), std::string::npos) << missing;
    // The sound system was stopped again: the timer is back at its standard rate, the chip held in reset.
    EXPECT_EQ(machine.pit().divisor(), 65536u) << missing;
    EXPECT_EQ(machine.Vector(platform::kTimerVector), pc::Machine(pc::MachineConfig{}).Vector(platform::kTimerVector));
  }
}

TEST(StartUp, FileExistsIsFalseForAnEmptyName) {
  pc::MachineConfig config = Config();
  pc::Machine machine(config);
  machine.Run([] {
    EXPECT_FALSE(vx::FileExists(""));
    EXPECT_TRUE(vx::FileExists("DATA.001"));
    EXPECT_FALSE(vx::FileExists("DATA.009"));
  });
}

}  // namespace
