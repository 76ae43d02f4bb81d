// The reader's entry point on the host.
#include "pc/machine.h"
#include "shell/startup.h"

int main() {
  pc::MachineConfig config;
  pc::Machine machine(config);
  return machine.Run([] { vx::ProgramMain(); });
}
