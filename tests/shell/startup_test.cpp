// Start-up and shutdown: the console's lines on every path, the exit codes, the mouse question.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "player/row_decoder.h"
#include "player/tick_clock.h"
#include "shell/program_state.h"
#include "support/gf1_port_trace.h"
#include "support/song_file_fixture.h"
#include "support/viewer_issue_files.h"

namespace {

using viewer_test::FileOf;

// Presses keys at given frames and switches the machine off when its script has run out.
struct ScriptedHost : pc::MachineHost {
  // A multimap, so several scan codes may fall on one frame; make and break codes are listed
  // separately.
  std::multimap<uint64_t, uint8_t> keys;  // frame -> scan code byte
  uint64_t stop_at = 4000;
  pc::Machine* machine = nullptr;
  std::function<void(uint64_t frame)> at_frame;
  // Every key due at this frame is queued first and the machine is told only once, so keys sharing
  // a frame arrive together in one delivery.
  void OnRetrace(uint64_t frame, bool) override {
    auto range = keys.equal_range(frame);
    for (auto it = range.first; it != range.second; ++it) machine->keyboard().Enqueue(it->second);
    if (range.first != range.second) {
      machine->NotifyInput();
      machine->DeliverKeyboard();
    }
    if (at_frame) at_frame(frame);
    // The stop carries code 99, apart from the program's own exit codes 0, 1 and 2, so a test that
    // gets 0 knows the program left by itself.
    if (frame >= stop_at) throw pc::MachineStop{99, "", "stopped by the test"};
  }

  // The console's keyboard: keys typed before the run, read one at a time.
  std::string typed;
  std::optional<bool> ConsoleKeyAvailable() override { return !typed.empty(); }
  // Hands out the typed keys front first and reports none once the string is used up, which ends
  // the supply for the mouse question.
  std::optional<uint8_t> ConsoleReadKey() override {
    if (typed.empty()) return std::nullopt;
    const uint8_t key = static_cast<uint8_t>(typed.front());
    typed.erase(0, 1);
    return key;
  }

  // Each piece of console text, with the length of the port trace when it came.
  std::vector<std::pair<std::string, size_t>> console;
  // The trace length saved with each text lets a test slice the port trace between two console
  // lines.
  void OnConsoleText(std::string_view text) override { console.emplace_back(text, machine->port_trace().size()); }
};

// DATA.003 to DATA.006 are zero-filled files of fixed sizes; the song tests put a real song in
// DATA.005 where they need one.
pc::MemoryFiles IssueFiles() {
  pc::MemoryFiles files = viewer_test::ArticleFiles({viewer_test::ColumnText({"\"Second", "Hello"}), "Second"});
  files["DATA.003"] = FileOf(pc::FileBytes(60000, 0));
  files["DATA.004"] = FileOf(pc::FileBytes(30720, 0));
  files["DATA.005"] = FileOf(pc::FileBytes(400, 0));
  files["DATA.006"] = FileOf(pc::FileBytes(400, 0));
  return files;
}

// The program as it starts in a process of its own.
void FreshProgram() {
  // The program's state is global and lives on between tests in this process, so it is reset
  // before each start.
  vx::ResetProgramState();
  vx::ProgramMain();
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
    // 0x01 is the make code of Esc and 0x81 its break code, the same code with the top bit set,
    // four frames later.
    host.keys.insert({400, 0x01});
    host.keys.insert({404, 0x81});
  }
  pc::Machine machine(std::move(config), &host);
  // OnRetrace dereferences this pointer, so it must be set before Run starts the frames.
  host.machine = &machine;
  ProgramRun run;
  run.code = machine.Run(FreshProgram);
  run.console = machine.console_output();
  return run;
}

pc::MachineConfig Config() {
  pc::MachineConfig config;
  config.files = IssueFiles();
  // With this setting the music check passes; removing it yields the "Cannot detect ULTRASND" line
  // instead.
  config.environment["ULTRASND"] = "220,1,1,7,11";
  return config;
}

const std::string kBanner =
    "Now loading Vornelux Issue #4 - It's just so real!\n"
    "Please wait a sec (or two)...(or three)... (or more)...\n"
    "\n";
const std::string kFarewell = "Bye 4 now!\n\nRemember to vote for next issue of Vornelux!!\n\n\n";

// With no parameter the program prints the hint line and asks nothing.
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

// The third case types x, 7, a space, q and a carriage return before y; none of them is taken, and
// the answer is shown in upper case, once after the question and once on its own line.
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
    // With "!" given, a blank line takes the place of the hint line after the banner.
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
  // The pointer is placed away from any centre before the run, so a reset of the driver would show
  // as a changed position.
  machine.mouse().MoveTo(500, 150);
  EXPECT_EQ(machine.Run(FreshProgram), 0);
  // A reset would have centred the driver's pointer.
  EXPECT_EQ(machine.mouse().x(), 500);
  EXPECT_EQ(machine.mouse().y(), 150);
}

// "!!" is not exactly "!", so the hint line is printed and the question never comes.
TEST(StartUp, AParameterOtherThanExactlyTheExclamationMarkIsNotAsked) {
  pc::MachineConfig config = Config();
  config.arguments = {"!!"};
  const ProgramRun run = RunProgram(config);
  EXPECT_NE(run.console.find("Run with parameter ! for config.\n"), std::string::npos);
  EXPECT_EQ(run.console.find("Do you want"), std::string::npos);
}

TEST(StartUp, TooLittleMemoryEndsWithExitCodeOne) {
  // However little there is, the blocks that start-up takes before it asks never fail.
  for (uint32_t free : {0u, 100u, 259u, 260u, 450000u}) {
    pc::MachineConfig config = Config();
    config.free_memory = free;
    const ProgramRun run = RunProgram(config);
    EXPECT_EQ(run.code, 1) << free;
    EXPECT_EQ(run.console, kBanner + "Run with parameter ! for config.\nMemory... not enough\n") << free;
  }
  pc::MachineConfig config = Config();
  config.free_memory = 450001;
  EXPECT_NE(RunProgram(config).console.find("Memory... Ok!\n"), std::string::npos);
}

TEST(StartUp, AMissingDataFileEndsWithExitCodeTwo) {
  // Any one of the first four data files missing ends with code 2; the song files DATA.005 and
  // DATA.006 are covered by a test of their own.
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
  // 0x3B and 0xBB are the make and break codes of F1, which here changes nothing before Esc leaves
  // at frame 450.
  host.keys = {{400, 0x3B}, {402, 0xBB}, {450, 0x01}, {454, 0x81}};  // F1 does nothing
  pc::Machine machine(std::move(config), &host);
  host.machine = &machine;
  EXPECT_EQ(machine.Run(FreshProgram), 0);
  // The "Music..." line is never started; the missing setting is reported between the mouse line
  // and the farewell.
  EXPECT_NE(machine.console_output().find("Mouse... Ok!\nCannot detect ULTRASND environment string\nBye 4 now!"),
            std::string::npos);
  EXPECT_EQ(machine.console_output().find("Music... "), std::string::npos);
  // The card is never touched, and the timer keeps its standard rate.
  for (const auto& access : machine.port_trace()) {
    EXPECT_FALSE(access.port >= 0x220 && access.port < 0x330) << pc::FormatPortAccess(access);
    // Port 0x43 is the timer's command port, so no write there means the timer rate was never
    // changed.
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
    EXPECT_EQ(machine.Run(FreshProgram), 0) << missing;
    // "Music... " is left open, with the farewell following on the same line.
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

// A song whose row 0 starts note 49 and row 1 note 61 on channel 0.
pc::FileBytes FirstRowsSong() {
  songfix::TestSong song;
  // The two rows differ only in the note byte; the zero bytes added after them fill out the
  // pattern.
  song.patterns[0].rows = {0x20, 49, 1, 0, 0x20, 61, 1, 0};
  song.patterns[0].rows.resize(8 + 62, 0);
  song.instruments.push_back(songfix::TestInstrument{std::vector<uint8_t>(100, 0x90)});
  return songfix::BuildSongFile(song).bytes;
}

// "n" answers the question and "xyz" is left over; by frame 1 the leftover keys must be gone, and
// the "(not seen)" start value tells a frame 1 that never ran apart from a correct empty string.
TEST(StartUp, KeysTypedDuringTheChecksAreDiscardedBeforeTheScreenChanges) {
  pc::MachineConfig config = Config();
  config.arguments = {"!"};
  ScriptedHost host;
  host.typed = "nxyz";
  host.keys = {{400, 0x01}, {404, 0x81}};
  std::string left_at_first_frame = "(not seen)";
  host.at_frame = [&](uint64_t frame) {
    if (frame == 1) left_at_first_frame = host.typed;
  };
  pc::Machine machine(std::move(config), &host);
  host.machine = &machine;
  EXPECT_EQ(machine.Run(FreshProgram), 0);
  EXPECT_EQ(left_at_first_frame, "");
  EXPECT_NE(machine.console_output().find("Mouse... not found!\n"), std::string::npos);
}

TEST(StartUp, TheFirstSongPlaysFromItsStartAndStopsAfterTheFirstFarewellLine) {
  pc::MachineConfig config = Config();
  config.files["DATA.005"] = FileOf(FirstRowsSong());
  config.record_ports = true;
  ScriptedHost host;
  host.keys = {{400, 0x01}, {404, 0x81}};
  bool checked = false;
  // Frame 20 (0.29 s) lies in the fade: at 50 ticks a second and speed 6, the ticks 6 and 12
  // have read rows 0 and 1, and tick 18 has not come yet.
  host.at_frame = [&](uint64_t frame) {
    if (frame != 20) return;
    checked = true;
    EXPECT_EQ(vx::PlayingFlag.load(), 1);
    EXPECT_EQ(vx::Position, 0);
    // Row 2 is next to read after rows 0 and 1, and channel 0 holds row 1's note 61.
    EXPECT_EQ(vx::Row, 2);
    EXPECT_EQ(vx::Channels[0].note, 61);
    const auto ops = gf1_trace::VoiceOps(host.machine->port_trace());
    // Voice 0 was started once for each of the two notes.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "v0 run"), 2);
  };
  pc::Machine machine(std::move(config), &host);
  host.machine = &machine;
  EXPECT_EQ(machine.Run(FreshProgram), 0);
  EXPECT_TRUE(checked);

  // The card is silenced and the timer given back between the first farewell line and the rest.
  size_t from = 0, to = 0;
  // Each offset is the trace length saved with the matching console text; if both lines came in
  // one piece, from would equal to and the assertion below would fail.
  for (const auto& [text, at] : host.console) {
    if (text.find("Bye 4 now!") != std::string::npos) from = at;
    if (text.find("Remember to vote") != std::string::npos) to = at;
  }
  ASSERT_LT(from, to);
  const std::vector<pc::PortAccess> between(machine.port_trace().begin() + static_cast<ptrdiff_t>(from),
                                            machine.port_trace().begin() + static_cast<ptrdiff_t>(to));
  using gf1_trace::Out8;
  // The pair of card writes this test looks for as the silencing.
  const std::vector<pc::PortAccess> silence = {Out8(0x323, 0x4C), Out8(0x325, 0x00)};
  // Command 0x36 to port 0x43, then a divisor of 0 sent low byte then high byte to port 0x40,
  // which the timer counts as 65536.
  const std::vector<pc::PortAccess> standard_rate = {Out8(0x43, 0x36), Out8(0x40, 0), Out8(0x40, 0)};
  EXPECT_NE(std::search(between.begin(), between.end(), silence.begin(), silence.end()), between.end());
  EXPECT_NE(std::search(between.begin(), between.end(), standard_rate.begin(), standard_rate.end()), between.end());
  EXPECT_EQ(machine.pit().divisor(), 65536u);
  // The timer interrupt no longer points at the program's handler after the farewell.
  EXPECT_NE(machine.Vector(platform::kTimerVector), &vx::TimerInterruptHandler);
}

}  // namespace
