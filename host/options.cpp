// The reader's command line.
#include "host/options.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "host/key_codes.h"
#include "host/option_parser.h"
#include "pc/machine_stop.h"

namespace host {

namespace {

// These ids number the rows of kOptions, and ParseCommandLine switches on them.
enum Option {
  kHelp,
  kVersion,
  kData,
  kDemo,
  kHeadless,
  kScript,
  kWav,
  kTracePorts,
  kNoSoundCard,
  kNoMouse,
  kFreeMemory,
  kMaxFrames,
  kScale,
  kFullscreen,
  kAspect,
};

// This is the upper bound of --scale; the range in its help text and its error message is written
// out by hand to match it.
constexpr int kMaxScale = 16;

// The order of the rows is the order of the lines in --help.
constexpr OptionDef kOptions[] = {
    {kHelp, "--help", 'h', "", "this text"},
    {kVersion, "--version", 'V', "", "the version"},
    {kData, "--data", 0, "DIR",
     "the folder the program sees as its current directory\n(default: the working directory)"},
    {kDemo, "--demo", 0, "", "read the demo issue built into the program"},
    {kHeadless, "--headless", 0, "",
     "no window and no sound device; virtual time, as fast as it can;\nneeds --max-frames or a --script that leaves "
     "the reader"},
    {kScript, "--script", 0, "FILE", "timed keys, mouse, buttons and snapshots (below)"},
    {kWav, "--wav", 0, "FILE", "write everything the sound card outputs (44100 Hz, 16-bit stereo)"},
    {kTracePorts, "--trace-ports", 0, "FILE", "write every port access of the program"},
    {kNoSoundCard, "--no-sound-card", 0, "", "no sound card, and no ULTRASND in the environment"},
    {kNoMouse, "--no-mouse", 0, "", "no mouse driver"},
    {kFreeMemory, "--free-memory", 0, "BYTES", "the free memory the operating system reports"},
    {kMaxFrames, "--max-frames", 0, "N", "end the run after frame N (70.086 frames a second)"},
    {kScale, "--scale", 0, "N", "window scale, 1 to 16 (default 2; the largest that fits the desktop)"},
    {kFullscreen, "--fullscreen", 0, "", "full screen (Alt+Enter switches)"},
    {kAspect, "--aspect", 0, "", "4:3 aspect correction (640x480)"},
};

// One row of a help section: a label and a meaning, which may run over several lines separated by
// '\n'.
struct Described {
  const char* what;
  const char* meaning;
};

// Keys that the window keeps for itself: the program never sees them.
constexpr Described kHostKeys[] = {
    {"Alt+Enter", "full screen on and off"},
    {"Ctrl+F5", "write a snapshot, vornelux-NNNN.png, in the working directory"},
    {"Ctrl+F10", "capture the mouse (relative motion, kept in the window) or let it go"},
};

constexpr Described kExitCodes[] = {
    {"0", "normal end"},
    {"1", "not enough memory; or an output (--wav, --trace-ports, a snapshot)\ncould not be written"},
    {"2", "a data file missing"},
    {"N", "an input/output error number, after a run-time error report"},
    {"64", "a bad option or script line"},
    {"66", "standard input ended while the program waited for a key"},
    {"69", "no display for the window (use --headless)"},
    {"124", "--max-frames ended the run"},
    {"128+N",
     "signal N (INT, TERM, HUP, QUIT, PIPE) ended the run; the terminal and\nthe WAV file are put right first"},
};
// This ties the literal numbers in the exit-code table to the constants the code returns, so
// changing a constant breaks the build until the help text follows. Rows "2", "N" and "128+N" are
// not checked.
static_assert(kExitOutputFailed == 1 && kExitBadOption == 64 && pc::kExitInputEnded == 66 && kExitNoDisplay == 69 &&
                  kExitMaxFrames == 124,
              "the exit code table");

// The whole text must be a decimal number within min to max, or out is left unchanged. A leading
// '+', spaces, trailing characters and overflow are all refused; for unsigned types a '-' is
// refused too.
template <typename T>
bool ParseWhole(const std::string& text, T min_value, T max_value, T& out) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < min_value || value > max_value) return false;
  out = value;
  return true;
}

// Every refusal carries the "vornelux: " prefix. The kRefuse action tells the caller not to run.
CommandLine Refuse(const std::string& what) {
  CommandLine result;
  result.action = CommandLine::Action::kRefuse;
  result.error = "vornelux: " + what;
  return result;
}

std::string Section(const char* title, const Described* rows, size_t count) {
  size_t column = 0;
  // The label column is the longest label plus four: "128+N" (5 characters) gives column 9,
  // leaving two leading spaces and at least two before the meaning.
  for (size_t i = 0; i < count; ++i) column = std::max(column, std::string_view(rows[i].what).size() + 4);
  std::string text = std::string("\n") + title + ":\n";
  for (size_t i = 0; i < count; ++i) {
    std::string left = std::string("  ") + rows[i].what;
    left.resize(column, ' ');
    // A meaning of several lines goes on under its first.
    for (const char c : std::string_view(rows[i].meaning))
      left += c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, c);
    text += left + "\n";
  }
  return text;
}

// Words filled into lines of at most 78 characters, each line indented by two spaces.
std::string Wrapped(const std::string& words) {
  // The line starts with one space, and each word adds one more before itself, which gives the
  // two-space indent.
  std::string text, line = " ";
  size_t pos = 0;
  while (pos < words.size()) {
    size_t end = words.find(' ', pos);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(pos, end - pos);
    // A line is emitted when the next word would take it past 78 characters, and that word starts
    // the next line.
    if (line.size() + 1 + word.size() > 78) {
      text += line + "\n";
      line = " ";
    }
    line += " " + word;
    pos = end + 1;
  }
  return text + line + "\n";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // Errors from the generic parser, such as an unknown option, are refused even when --help is
  // also given, since this check runs first.
  const ParsedArguments parsed = ParseArguments(args, kOptions);
  if (!parsed.error.empty()) return Refuse(parsed.error + " (see --help)");
  CommandLine result;
  HostOptions& o = result.options;
  // Every operand goes to the DOS program as it stands and in order.
  o.dos_arguments = parsed.operands;
  // Options take effect in the order given, so an option given twice keeps its last value.
  for (const OptionUse& use : parsed.options) {
    const std::string& value = use.value;
    switch (use.def->id) {
      // --help and --version return at once. Options after them are not checked, and any options
      // before them have already been applied.
      case kHelp: result.action = CommandLine::Action::kHelp; return result;
      case kVersion: result.action = CommandLine::Action::kVersion; return result;
      case kData: o.data_dir = value; break;
      case kDemo: o.demo = true; break;
      case kHeadless: o.headless = true; break;
      case kScript: o.script_file = value; break;
      case kWav: o.wav_file = value; break;
      case kTracePorts: o.trace_file = value; break;
      case kNoSoundCard: o.sound_card = false; break;
      case kNoMouse: o.mouse = false; break;
      case kFreeMemory: {
        uint32_t bytes = 0;
        if (!ParseWhole<uint32_t>(value, 0, std::numeric_limits<uint32_t>::max(), bytes))
          return Refuse("--free-memory: '" + value + "' is not a number of bytes (0 to 4294967295)");
        o.free_memory = bytes;
        break;
      }
      case kMaxFrames: {
        uint64_t frames = 0;
        // The accepted range is 0 up to one less than the largest uint64_t.
        if (!ParseWhole<uint64_t>(value, 0, std::numeric_limits<uint64_t>::max() - 1, frames))
          return Refuse("--max-frames: '" + value + "' is not a number of frames");
        o.max_frames = frames;
        break;
      }
      case kScale:
        // On failure ParseWhole leaves o.scale unchanged, but the whole command line is refused
        // anyway.
        if (!ParseWhole<int>(value, 1, kMaxScale, o.scale))
          return Refuse("--scale: '" + value + "' is not a scale from 1 to 16");
        // This records that the user chose a scale, since scale always holds a value, given or
        // not.
        o.scale_given = true;
        break;
      case kFullscreen: o.fullscreen = true; break;
      case kAspect: o.aspect = true; break;
    }
  }
  // The check runs after all options, so the order of --demo and --data makes no difference.
  if (o.demo && o.data_dir) return Refuse("--demo and --data exclude each other");
  return result;
}

std::string UsageText() {
  std::string text =
      "usage: vornelux [HOST OPTIONS] [PARAMETERS]\n"
      "\n"
      "Runs the reader of Vornelux issue #4 on an emulated PC. PARAMETERS are the DOS\n"
      "program's own command line: \"!\" asks whether to use the mouse. An option's value\n"
      "follows it, or is joined to it by '=' (--scale=3).\n"
      "\n"
      "Host options:\n";
  // The option rows come straight from kOptions, so the two stay in step.
  text += OptionsHelp(kOptions);
  text += Section("Keys of the window (never passed to the program)", kHostKeys, std::size(kHostKeys));
  // KeyNamesText gives the key names as one long line, which Wrapped breaks into lines for the
  // terminal.
  text +=
      "\nScript lines (--script), one a line, applied at the start of their frame:\n"
      "  FRAME key KEY down|up\n"
      "  FRAME mouse X Y\n"
      "  FRAME button left|right|middle down|up\n"
      "  FRAME snapshot FILE.png\n"
      "KEY is one of:\n" +
      Wrapped(KeyNamesText());
  // This section lists the same codes that the static_assert above checks against the constants.
  text += Section("Exit codes", kExitCodes, std::size(kExitCodes));
  return text;
}

}  // namespace host
