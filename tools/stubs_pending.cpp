// Commands that are not written yet answer so, instead of failing to link.
#include <cstdio>

#include "tools/commands.h"

namespace tools {

namespace {
int NotYet(const char* name) {
  std::fprintf(stderr, "vornelux-tool: %s is not available in this build\n", name);
  return 64;
}
}  // namespace

int RunRender(const Arguments&) { return NotYet("render"); }
int RunImportMod(const Arguments&) { return NotYet("import-mod"); }
int RunUnpack(const Arguments&) { return NotYet("unpack"); }

}  // namespace tools
