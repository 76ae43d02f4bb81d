// One run of the reader from its command line to its exit code: options, script, output
// files, the machine and its front end (headless, or a window made by the caller).
#pragma once
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/front_end.h"
#include "host/options.h"
#include "pc/machine.h"

namespace host {

struct HostStreams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  int in_fd = 0;
};

// Everything a window front end needs from the run.
struct FrontEndParts {
  HostConsole& console;
  std::FILE* err;
  std::vector<ScriptCommand> script;
  const HostOptions& options;
};

// Makes the window front end, or returns nullptr with one line for standard error (no
// display). Called before anything runs.
using WindowMaker = std::function<std::unique_ptr<FrontEnd>(FrontEndParts parts, std::string& error)>;

// The machine's environment: the host's (names in upper case), with ULTRASND added when the
// machine has a card and the host has none, and taken out when it has no card.
std::map<std::string, std::string> MachineEnvironment(const std::map<std::string, std::string>& host_environment,
                                                      bool sound_card);
std::map<std::string, std::string> HostEnvironment();

// The six files of the demo issue that this build carries (--demo).
using DemoIssue = std::function<pc::MemoryFiles()>;

// `args` excludes the program name. `make_window` may be empty (a build without a window), and
// so may `demo_issue` (a build without the demo issue, such as the tests').
int RunReader(const std::vector<std::string>& args, const HostStreams& streams, const std::function<void()>& entry,
              const WindowMaker& make_window, const std::map<std::string, std::string>& host_environment,
              const DemoIssue& demo_issue = {});

}  // namespace host
