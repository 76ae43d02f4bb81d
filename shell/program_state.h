// One reset for the whole program: every module's program-wide state as the program is loaded.
// For a process that runs the program more than once (the tests, the tools).
#pragma once

namespace vx {

void ResetProgramState();

}  // namespace vx
