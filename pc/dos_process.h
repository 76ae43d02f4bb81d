// The program as a DOS process: its command line and environment, its console (text out, keys
// in), the host's word on problems, and the ways it ends: its exit, and the run-time's error
// stop with its report line.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine_host.h"

namespace pc {

class DosProcess {
 public:
  // `console_keys` are typed keys for a machine whose host has no console input (tests).
  DosProcess(std::vector<std::string> arguments, std::map<std::string, std::string> environment,
             std::string console_keys, MachineHost* host);
  DosProcess(const DosProcess&) = delete;
  DosProcess& operator=(const DosProcess&) = delete;

  const std::vector<std::string>& arguments() const { return arguments_; }
  // An unset variable gives the empty text. Names are upper case.
  std::string Environment(const std::string& name) const;

  void ConsoleWrite(std::string_view text);
  const std::string& console_output() const { return console_; }
  void ReportToHost(std::string_view line);
  const std::string& host_reports() const { return host_reports_; }
  bool ConsoleKeyAvailable();
  // Blocks for a key. When no key can come any more, the run stops.
  uint8_t ConsoleReadKey();

  [[noreturn]] static void Exit(int code);
  // The run-time's error stop: "Runtime error 100: disk read error." and exit code 100.
  [[noreturn]] static void ErrorStop(int error_number);

 private:
  std::vector<std::string> arguments_;
  std::map<std::string, std::string> environment_;
  std::string console_keys_;
  size_t console_key_pos_ = 0;
  MachineHost* host_;
  std::string console_;
  std::string host_reports_;
};

}  // namespace pc
