// The host side of the DOS console: text to standard output as it comes, keys from standard
// input (a terminal switched to unbuffered, silent input while the program reads it, or a pipe).
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace host {

class HostConsole {
 public:
  HostConsole(std::FILE* out, int in_fd) : out_(out), in_fd_(in_fd) {}
  ~HostConsole() { RestoreTerminal(); }
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  void Write(std::string_view text);
  // A mode set clears the DOS screen; here it only ends a line left open.
  void EndOpenLine();
  bool line_open() const { return line_open_; }

  // False at the end of input.
  bool KeyAvailable();
  // nullopt at the end of input.
  std::optional<uint8_t> ReadKey();

  // Puts the terminal back as it was (safe to call at any time, and more than once).
  void RestoreTerminal();

 private:
  void PrepareInput();
  std::optional<uint8_t> ReadByte();

  std::FILE* out_;
  int in_fd_;
  bool line_open_ = false;
  bool prepared_ = false;
  bool at_end_ = false;
  std::optional<uint8_t> pending_;
};

}  // namespace host
