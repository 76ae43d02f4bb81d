// What a front end provides to the machine: its clock when it runs in real time, its events,
// the screen at each retrace, the console and the lines for standard error. Every call comes
// from the thread that runs the program.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/time.h"

namespace pc {

class MachineHost {
 public:
  virtual ~MachineHost() = default;
  // False for a headless run: the machine keeps its own virtual time.
  virtual bool RealTime() const { return false; }
  // Time since the machine started, for real-time hosts.
  virtual Time WallTime() { return 0; }
  // Real-time hosts: sleep until wall time `until` or the next host event, delivering the
  // events to the machine (keys, mouse, closing the window). Headless hosts: called once the
  // virtual clock has reached `until`; the host may give its own event loop a turn (a web
  // page's browser) but leaves the machine's time alone.
  virtual void WaitEvents(Time /*until*/) {}
  // A vertical retrace began: frame `frame` (the first is 1). `latest` is false when the
  // program fell behind and a later retrace has already passed, or (real time) when the program
  // is not waiting but busy drawing: the screen is shown at the next retrace of a wait. May stop
  // the run by throwing MachineStop (the window was closed, --max-frames).
  virtual void OnRetrace(uint64_t /*frame*/, bool /*latest*/) {}
  virtual void OnVideoMode(uint8_t /*mode*/) {}
  virtual void OnConsoleText(std::string_view /*text*/) {}
  // A line for standard error.
  virtual void OnDiagnostic(std::string_view /*line*/) {}
  // The console's keyboard: standard input. nullopt: the host has no console input.
  virtual std::optional<bool> ConsoleKeyAvailable() { return std::nullopt; }
  virtual std::optional<uint8_t> ConsoleReadKey() { return std::nullopt; }
};

}  // namespace pc
