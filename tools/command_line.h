// vornelux-tool's command line: its commands and options in one table, read by the parser
// that the reader uses too, and the usage text written from the same table.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/commands.h"

namespace tools {

struct ToolCommand {
  std::string_view name;
  std::string_view operands;  // "SONG OUT.wav"
  std::string_view help;
  int (*run)(const Arguments& args);
  std::vector<int> options;  // the ids of the options it takes
};

struct ToolCommandLine {
  enum class Action { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  const ToolCommand* command = nullptr;
  // The command's operands in order, then each option it was given as "--name" and its value.
  Arguments arguments;
  std::string error;  // one line for standard error, with kRefuse
};

// `args` excludes the program name.
ToolCommandLine ParseToolCommandLine(const std::vector<std::string>& args);

std::string ToolUsageText();

}  // namespace tools
