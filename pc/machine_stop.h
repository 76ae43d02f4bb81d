// How a run of the machine ends early: the program's exit, its run-time error stop, or the
// host switching the machine off. Thrown through the program back to the machine's runner.
#pragma once
#include <string>

namespace pc {

struct MachineStop {
  int exit_code = 0;
  // One line for the console (the run-time error report), or empty.
  std::string report;
  // One line for standard error (a host stop such as --max-frames), or empty.
  std::string host_message;
};

}  // namespace pc
