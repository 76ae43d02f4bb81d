// The signals that end a process by default and that a user or a closed pipe sends: INT, TERM,
// HUP, QUIT and PIPE. While an EndingSignals object lives, each of them first runs the
// cleanups registered here (the terminal put back, a recording's header made right), then
// ends the process by the same signal, as if it had not been caught: a shell sees 128+N.
// A signal that was ignored when the object was made (SIGHUP under nohup) stays ignored.
#pragma once

namespace host {

// Runs inside a signal handler: it may only call async-signal-safe functions.
using SignalCleanup = void (*)();

class EndingSignals {
 public:
  EndingSignals();
  ~EndingSignals();
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;
};

// A cleanup is kept once however often it is added; there is room for a few.
void AddSignalCleanup(SignalCleanup cleanup);
void RemoveSignalCleanup(SignalCleanup cleanup);

}  // namespace host
