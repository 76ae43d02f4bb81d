// The program as a DOS process.
#include "pc/dos_process.h"

#include "pc/machine_stop.h"
#include "platform/run_time_errors.h"

namespace pc {

DosProcess::DosProcess(std::vector<std::string> arguments, std::map<std::string, std::string> environment,
                       std::string console_keys, MachineHost* host)
    : arguments_(std::move(arguments)),
      environment_(std::move(environment)),
      console_keys_(std::move(console_keys)),
      host_(host) {}

std::string DosProcess::Environment(const std::string& name) const {
  auto it = environment_.find(name);
  // A missing name gives an empty string, indistinguishable from a variable set to the empty text.
  return it == environment_.end() ? std::string() : it->second;
}

void DosProcess::ConsoleWrite(std::string_view text) {
  // The whole output is kept for console_output as well as passed to the host piece by piece.
  console_.append(text);
  if (host_) host_->OnConsoleText(text);
}

void DosProcess::ReportToHost(std::string_view line) {
  // Every line is kept with a newline added, and also passed to the host's diagnostic handler.
  host_reports_.append(line);
  host_reports_.push_back('\n');
  if (host_) host_->OnDiagnostic(line);
}

bool DosProcess::ConsoleKeyAvailable() {
  // A host that answers (a filled optional) overrides the preset keys; an empty answer falls back
  // to them.
  if (host_)
    if (auto available = host_->ConsoleKeyAvailable()) return *available;
  return console_key_pos_ < console_keys_.size();
}

uint8_t DosProcess::ConsoleReadKey() {
  if (host_)
    if (auto key = host_->ConsoleReadKey()) return *key;
  if (console_key_pos_ < console_keys_.size()) return static_cast<uint8_t>(console_keys_[console_key_pos_++]);
  // Neither the host nor the preset keys can supply a key: the run stops with kExitInputEnded and
  // only a host message, no report line.
  throw MachineStop{kExitInputEnded, "", "vornelux: standard input ended while the program waited for a key"};
}

// Ending the program is a thrown MachineStop carrying the exit code, with neither report nor host
// message.
void DosProcess::Exit(int code) { throw MachineStop{code, "", ""}; }

void DosProcess::ErrorStop(int error_number) {
  const std::string_view text = platform::RunTimeErrorText(static_cast<uint16_t>(error_number));
  // The exit code is the error number itself, and the report line combines it with the run-time's
  // text for that number.
  throw MachineStop{error_number, "Runtime error " + std::to_string(error_number) + ": " + std::string(text) + ".", ""};
}

}  // namespace pc
