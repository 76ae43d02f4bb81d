// vornelux-tool: authoring and export tools for issues of the magazine.
#include <cstdio>
#include <exception>
#include <new>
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
  // The commands report their faults themselves; whatever escapes them still ends with one
  // line and exit code 1, never an abort.
  const std::string name(command_line.command->name);
  try {
    return command_line.command->run(command_line.arguments);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vornelux-tool: %s: not enough memory\n", name.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", name.c_str(), e.what());
  }
  return 1;
}
