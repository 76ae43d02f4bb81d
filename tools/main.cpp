// vornelux-tool: authoring and export tools for issues of the magazine.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/command_line.h"

int main(int argc, char** argv) {
  const tools::ToolCommandLine command_line =
      tools::ParseToolCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command_line.action) {
    case tools::ToolCommandLine::Action::kHelp: std::fputs(tools::ToolUsageText().c_str(), stdout); return 0;
    case tools::ToolCommandLine::Action::kVersion: std::printf("vornelux-tool %s\n", VX_VERSION); return 0;
    case tools::ToolCommandLine::Action::kRefuse: std::fprintf(stderr, "%s\n", command_line.error.c_str()); return 64;
    case tools::ToolCommandLine::Action::kRun: break;
  }
  // The commands name every fault they expect; anything else still ends with one line and the
  // exit code of a fault, never an abort.
  try {
    return command_line.command->run(command_line.arguments);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", std::string(command_line.command->name).c_str(), e.what());
    return 1;
  }
}
