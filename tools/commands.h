// The commands of vornelux-tool. Each takes its own arguments (after the command name) and
// returns the process's exit code: 0 done, 1 a fault in the input (after one message on
// stderr naming the file and what was wrong), 64 a bad command line.
#pragma once
#include <string>
#include <vector>

namespace tools {

using Arguments = std::vector<std::string>;

int RunRender(const Arguments& args);  // render SONG OUT.wav [--seconds S]
// import IN OUT, also under its old name import-mod: `command` names it in messages.
int RunImport(const std::string& command, const Arguments& args);
int RunPack(const Arguments& args);    // pack SRC DIR
int RunUnpack(const Arguments& args);  // unpack DIR OUT

}  // namespace tools
