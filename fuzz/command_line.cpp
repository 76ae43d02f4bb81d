// The reader's and the tool's command lines on any arguments: each is run, shows help or the
// version, or is refused with one message; a run of the tool always names its command.
//
// Input: the arguments, separated by zero bytes.
#include "tools/command_line.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/options.h"

namespace {

std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  if (size == 0) args.clear();
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = Arguments(data, size);

  const host::CommandLine reader = host::ParseCommandLine(args);
  if ((reader.action == host::CommandLine::Action::kRefuse) == reader.error.empty()) __builtin_trap();
  if (reader.action == host::CommandLine::Action::kRun && (reader.options.scale < 1 || reader.options.scale > 16))
    __builtin_trap();

  const tools::ToolCommandLine tool = tools::ParseToolCommandLine(args);
  if ((tool.action == tools::ToolCommandLine::Action::kRefuse) == tool.error.empty()) __builtin_trap();
  if (tool.action == tools::ToolCommandLine::Action::kRun && (!tool.command || !tool.command->run)) __builtin_trap();
  return 0;
}
