// A terminal as the console's keyboard: unbuffered and silent while the program reads it, and
// as it was afterwards, also when the run ends by an error stop.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "host_test_support.h"
#include "platform/dos.h"

namespace {

// A pseudo-terminal pair: the device end is handed to the reader as its console input, and keys
// written to the controller end arrive there. Both ends are closed only when openpty succeeded.
class Terminal {
 public:
  Terminal() { ok_ = openpty(&controller_, &device_, nullptr, nullptr, nullptr) == 0; }
  ~Terminal() {
    if (ok_) {
      close(controller_);
      close(device_);
    }
  }
  bool ok() const { return ok_; }
  int device() const { return device_; }
  void Type(const std::string& keys) { ASSERT_EQ(write(controller_, keys.data(), keys.size()), ssize_t(keys.size())); }
  // Reads the device's current local modes, so a test can see whether ICANON and ECHO are on.
  tcflag_t local_modes() const {
    termios t{};
    tcgetattr(device_, &t);
    return t.c_lflag;
  }

 private:
  bool ok_ = false;
  int controller_ = -1;
  int device_ = -1;
};

TEST(ConsoleTerminal, KeysComeOneAtATimeWithoutEchoAndTheTerminalIsRestored) {
  Terminal terminal;
  ASSERT_TRUE(terminal.ok());
  // A fresh pseudo-terminal starts in line mode with echo, so the checks after the run show that
  // these modes came back.
  ASSERT_TRUE(terminal.local_modes() & ICANON);
  ASSERT_TRUE(terminal.local_modes() & ECHO);
  host_test::ScratchFolder folder;
  tcflag_t during = ICANON | ECHO;
  int key = 0;
  const auto run = host_test::RunReaderOnInput(
      {"--headless", "--max-frames", "1000", "--data", folder.path().string()},
      [&] {
        EXPECT_FALSE(platform::ConsoleKeyAvailable());
        during = terminal.local_modes();
        terminal.Type("n");  // no Enter: a terminal in line mode would hold it back
        key = platform::ConsoleReadKey();
        // Ends the run with an error stop and exit code 100; the terminal must still be restored
        // after it.
        platform::RunTimeError(100);
      },
      terminal.device());
  EXPECT_EQ(run.exit_code, 100);
  EXPECT_EQ(key, 'n');
  EXPECT_FALSE(during & ICANON);
  EXPECT_FALSE(during & ECHO);
  EXPECT_TRUE(terminal.local_modes() & ICANON);
  EXPECT_TRUE(terminal.local_modes() & ECHO);
}

TEST(ConsoleTerminal, ARunThatNeverReadsLeavesTheTerminalAlone) {
  Terminal terminal;
  ASSERT_TRUE(terminal.ok());
  host_test::ScratchFolder folder;
  tcflag_t during = 0;
  host_test::RunReaderOnInput(
      {"--headless", "--max-frames", "1000", "--data", folder.path().string()},
      [&] { during = terminal.local_modes(); }, terminal.device());
  EXPECT_TRUE(during & ICANON);
  EXPECT_TRUE(during & ECHO);
}

}  // namespace
