// The reader's command line.
#include "host/options.h"

#include <charconv>
#include <limits>

namespace host {

const char* const kUsageText =
    "usage: vornelux [HOST OPTIONS] [PARAMETERS]\n"
    "\n"
    "Runs the reader of Vornelux issue #4 on an emulated PC. PARAMETERS are the DOS\n"
    "program's own command line: \"!\" asks whether to use the mouse.\n"
    "\n"
    "  --data DIR            the folder the program sees as its current directory\n"
    "                        (default: the working directory)\n"
    "  --demo                read the demo issue built into the program\n"
    "  --headless            no window and no sound device; virtual time, as fast as it can\n"
    "  --script FILE         timed keys, mouse, buttons and snapshots\n"
    "  --wav FILE            write everything the sound card outputs (44100 Hz, 16-bit stereo)\n"
    "  --trace-ports FILE    write every port access of the program\n"
    "  --no-sound-card       no sound card, and no ULTRASND in the environment\n"
    "  --no-mouse            no mouse driver\n"
    "  --free-memory BYTES   the free memory the operating system reports\n"
    "  --max-frames N        end the run after frame N (exit code 124)\n"
    "  --scale N             window scale (default 2)\n"
    "  --fullscreen          full screen\n"
    "  --aspect              4:3 aspect correction (640x480)\n"
    "  --help                this text\n"
    "  --version             the version\n";

namespace {

template <typename T>
bool ParseWhole(const std::string& text, T min_value, T max_value, T& out) {
  if (text.empty()) return false;
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < min_value || value > max_value) return false;
  out = value;
  return true;
}

CommandLine Refuse(std::string line) {
  CommandLine result;
  result.action = CommandLine::Action::kRefuse;
  result.error = std::move(line);
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  HostOptions& o = result.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      o.dos_arguments.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inline_value;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const bool takes_value = name == "--data" || name == "--script" || name == "--wav" || name == "--trace-ports" ||
                             name == "--free-memory" || name == "--max-frames" || name == "--scale";
    std::string value;
    if (takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return Refuse("vornelux: option " + name + " needs a value (see --help)");
      }
      if (value.empty()) return Refuse("vornelux: option " + name + " needs a value (see --help)");
    } else if (inline_value) {
      if (name == "--help" || name == "--version" || name == "--demo" || name == "--headless" ||
          name == "--no-sound-card" || name == "--no-mouse" || name == "--fullscreen" || name == "--aspect")
        return Refuse("vornelux: option " + name + " takes no value");
    }

    if (name == "--help") {
      result.action = CommandLine::Action::kHelp;
      return result;
    } else if (name == "--version") {
      result.action = CommandLine::Action::kVersion;
      return result;
    } else if (name == "--data") {
      o.data_dir = value;
    } else if (name == "--demo") {
      o.demo = true;
    } else if (name == "--headless") {
      o.headless = true;
    } else if (name == "--script") {
      o.script_file = value;
    } else if (name == "--wav") {
      o.wav_file = value;
    } else if (name == "--trace-ports") {
      o.trace_file = value;
    } else if (name == "--no-sound-card") {
      o.sound_card = false;
    } else if (name == "--no-mouse") {
      o.mouse = false;
    } else if (name == "--free-memory") {
      uint32_t bytes = 0;
      if (!ParseWhole<uint32_t>(value, 0, std::numeric_limits<uint32_t>::max(), bytes))
        return Refuse("vornelux: --free-memory: '" + value + "' is not a number of bytes (0 to 4294967295)");
      o.free_memory = bytes;
    } else if (name == "--max-frames") {
      uint64_t frames = 0;
      if (!ParseWhole<uint64_t>(value, 0, std::numeric_limits<uint64_t>::max() - 1, frames))
        return Refuse("vornelux: --max-frames: '" + value + "' is not a number of frames");
      o.max_frames = frames;
    } else if (name == "--scale") {
      int scale = 0;
      if (!ParseWhole<int>(value, 1, 16, scale))
        return Refuse("vornelux: --scale: '" + value + "' is not a scale from 1 to 16");
      o.scale = scale;
    } else if (name == "--fullscreen") {
      o.fullscreen = true;
    } else if (name == "--aspect") {
      o.aspect = true;
    } else {
      return Refuse("vornelux: unknown option " + name + " (see --help)");
    }
  }
  if (o.demo && o.data_dir) return Refuse("vornelux: --demo and --data exclude each other");
  return result;
}

}  // namespace host
