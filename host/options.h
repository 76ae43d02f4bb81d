// The reader's command line: host options (every argument that begins with "--", and -h and
// -V) and the DOS program's own parameters, which keep their order; its --help and exit codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
  std::optional<std::string> data_dir;
  bool demo = false;
  bool headless = false;
  std::optional<std::string> script_file;
  std::optional<std::string> wav_file;
  std::optional<std::string> trace_file;
  bool sound_card = true;
  bool mouse = true;
  std::optional<uint32_t> free_memory;
  std::optional<uint64_t> max_frames;
  int scale = 2;
  bool scale_given = false;
  bool fullscreen = false;
  bool aspect = false;
  std::vector<std::string> dos_arguments;
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  HostOptions options;
  std::string error;  // one line for standard error, with kRefuse
};

// `args` excludes the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// --help: the options, the window's own keys, the script's key names and the exit codes.
std::string UsageText();

// The host's exit codes, beside the program's own (0, 1, 2 and input/output error numbers).
constexpr int kExitOutputFailed = 1;  // shared with "not enough memory": both a plain failure
constexpr int kExitBadOption = 64;
constexpr int kExitNoDisplay = 69;
constexpr int kExitMaxFrames = 124;

}  // namespace host
