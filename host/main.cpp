// The reader's entry point on the host.
#include <string>
#include <vector>

#include "host/demo_issue.h"
#include "host/runner.h"
#include "shell/startup.h"
#if VX_WINDOW
#include "host/window.h"
#endif

int main(int argc, char** argv) {
  // argv[0] is dropped, and the remaining arguments are passed on in order.
  const std::vector<std::string> args(argv + 1, argv + argc);
  // This stays empty unless the build sets VX_WINDOW.
  host::WindowMaker make_window;
#if VX_WINDOW
  make_window = host::MakeWindowFrontEnd;
#endif
  // DemoIssueFiles is passed as a function, not called here.
  return host::RunReader(
      args, host::HostStreams{}, [] { vx::ProgramMain(); }, make_window, host::HostEnvironment(), host::DemoIssueFiles);
}
