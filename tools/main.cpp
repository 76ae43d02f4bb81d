// vornelux-tool: authoring and export tools for issues of the magazine.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/commands.h"

namespace {

constexpr const char* kUsage =
    "usage: vornelux-tool COMMAND ARGS...\n"
    "\n"
    "  render SONG OUT.wav [--seconds S]  play a song file (or a module) into a WAV file (44100 Hz, 16-bit stereo)\n"
    "  import IN OUT                      convert a tracker module (MOD, XM, S3M, IT, ...) into the song format\n"
    "                                     (also: import-mod)\n"
    "  pack SRC DIR                       build DATA.001 to DATA.006 from an authoring folder\n"
    "  unpack DIR OUT                     export an issue: texts, HTML, pictures as PNG, songs as WAV\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 64;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("vornelux-tool %s\n", VX_VERSION);
    return 0;
  }
  tools::Arguments args(argv + 2, argv + argc);
  if (command == "render") return tools::RunRender(args);
  if (command == "import" || command == "import-mod") return tools::RunImport(command, args);
  if (command == "pack") return tools::RunPack(args);
  if (command == "unpack") return tools::RunUnpack(args);
  std::fprintf(stderr, "vornelux-tool: unknown command '%s' (see --help)\n", command.c_str());
  return 64;
}
