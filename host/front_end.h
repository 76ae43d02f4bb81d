// What every front end does for the machine: the console, the script's input and snapshots at
// the start of their frames, --max-frames, and the host's lines on standard error. Used as it
// is, it is the headless runner's host: virtual time, no window, no sound device.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/console.h"
#include "host/script.h"
#include "pc/machine.h"

namespace host {

class FrontEnd : public pc::MachineHost {
 public:
  FrontEnd(HostConsole& console, std::FILE* err, std::vector<ScriptCommand> script, std::optional<uint64_t> max_frames);
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Before the run: the machine exists (a window front end starts its sound here).
  virtual void Start(pc::Machine& machine) { machine_ = &machine; }
  // After the run, on every path, before the machine goes: closes the window and stops the
  // sound. Safe to call more than once.
  virtual void Finish() {}

  // Every front end calls this at each retrace: --max-frames, the mouse driver's new frame
  // (which lets go of a quick click the program has read) and the script's commands.
  void OnRetrace(uint64_t frame, bool latest) override;
  void OnVideoMode(uint8_t mode) override;
  void OnConsoleText(std::string_view text) override;
  void OnDiagnostic(std::string_view line) override;
  std::optional<bool> ConsoleKeyAvailable() override;
  std::optional<uint8_t> ConsoleReadKey() override;

  // An output the user asked for (a snapshot, a recording) could not be written: one line on
  // standard error now, and the run, which goes on, ends as a failure.
  void OutputFailed(std::string_view line);
  bool output_failed() const { return output_failed_; }

 protected:
  pc::Machine* machine() { return machine_; }
  HostConsole& console() { return console_; }

 private:
  void ApplyScript(uint64_t frame);

  HostConsole& console_;
  std::FILE* err_;
  std::vector<ScriptCommand> script_;
  size_t next_command_ = 0;
  std::optional<uint64_t> max_frames_;
  pc::Machine* machine_ = nullptr;
  std::atomic<bool> output_failed_ = false;
};

}  // namespace host
