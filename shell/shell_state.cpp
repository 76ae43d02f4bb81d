// The shell's program-wide state.
#include "shell/shell_state.h"

// Last: the program reaches the machine only through the platform headers above.
#include "platform/seam_guard.h"

namespace vx {

ShellState Shell;

void ResetShellState() { Shell = ShellState{}; }

}  // namespace vx
