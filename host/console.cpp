// The host console.
#include "host/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/ending_signals.h"

namespace host {

namespace {

// The terminal's settings before the reader changed them. Kept where a signal handler can
// reach them, so an interrupted run still leaves the terminal as it found it.
struct termios g_saved_terminal;
volatile sig_atomic_t g_terminal_changed = 0;
int g_terminal_fd = -1;

void PutTerminalBack() {
  if (g_terminal_changed) {
    tcsetattr(g_terminal_fd, TCSANOW, &g_saved_terminal);
    g_terminal_changed = 0;
  }
}

}  // namespace

void HostConsole::Write(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
  line_open_ = text.back() != '\n';
}

void HostConsole::EndOpenLine() {
  if (line_open_) Write("\n");
}

void HostConsole::PrepareInput() {
  if (prepared_) return;
  prepared_ = true;
  if (in_fd_ < 0 || !isatty(in_fd_) || g_terminal_changed) return;
  struct termios raw;
  if (tcgetattr(in_fd_, &g_saved_terminal) != 0) return;
  raw = g_saved_terminal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_terminal_fd = in_fd_;
  AddSignalCleanup(PutTerminalBack);
  if (tcsetattr(in_fd_, TCSANOW, &raw) == 0) g_terminal_changed = 1;
}

bool HostConsole::KeyAvailable() {
  PrepareInput();
  if (pending_) return true;
  if (at_end_ || in_fd_ < 0) return false;
  struct pollfd p = {in_fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return false;
  // Readable may also mean the end of a file or of a pipe: take the byte now to know.
  pending_ = ReadByte();
  return pending_.has_value();
}

std::optional<uint8_t> HostConsole::ReadKey() {
  PrepareInput();
  if (pending_) {
    const uint8_t c = *pending_;
    pending_.reset();
    return c;
  }
  std::fflush(out_);
  const std::optional<uint8_t> key = ReadByte();
  // The input ended while the program waits for a key: the run stops here, with its prompt's
  // line ended.
  if (!key) EndOpenLine();
  return key;
}

std::optional<uint8_t> HostConsole::ReadByte() {
  if (at_end_ || in_fd_ < 0) return std::nullopt;
  for (;;) {
    unsigned char c = 0;
    const ssize_t n = read(in_fd_, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    at_end_ = true;
    return std::nullopt;
  }
}

void HostConsole::RestoreTerminal() {
  if (!prepared_) return;
  if (g_terminal_changed && g_terminal_fd == in_fd_) {
    PutTerminalBack();
    RemoveSignalCleanup(PutTerminalBack);
  }
}

}  // namespace host
