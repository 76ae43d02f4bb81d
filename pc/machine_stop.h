// How a run of the machine ends early: the program's exit, its run-time error stop, or the
// host switching the machine off. Thrown through the program back to the machine's runner.
#pragma once
#include <string>

namespace pc {

// The exit code of a run whose console input (standard input) ended while the program waited
// for a key, at the mouse question: apart from the program's own codes and the host's others.
constexpr int kExitInputEnded = 66;

struct MachineStop {
  int exit_code = 0;
  // One line for the console (the run-time error report), or empty.
  std::string report;
  // One line for standard error (a host stop such as --max-frames), or empty.
  std::string host_message;
};

}  // namespace pc
