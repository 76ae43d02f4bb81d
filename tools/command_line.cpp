// vornelux-tool's command line.
#include "tools/command_line.h"

#include <algorithm>
#include <span>

#include "host/option_parser.h"

namespace tools {

namespace {

enum Option { kHelp, kVersion, kSeconds };

// --seconds has no short letter and takes a value named S; --help and --version take none.
constexpr host::OptionDef kOptions[] = {
    {kHelp, "--help", 'h', "", "this text"},
    {kVersion, "--version", 'V', "", "the version"},
    {kSeconds, "--seconds", 0, "S",
     "render: stop after S seconds of music (at least one frame, 1/44100 s,\n"
     "at most 86400); without it, where the song comes back to a position it\n"
     "has played, and after 10 minutes at the most"},
};

// Only render accepts an option, --seconds. import and import-mod both run RunImport and pass
// their own name for its messages.
const ToolCommand kCommands[] = {
    {"render",
     "SONG OUT.wav",
     "play a song file (or a module) into a WAV file (44100 Hz, 16-bit stereo); without\n"
     "      --seconds, until the song comes back to a position it has played, and 10 minutes\n"
     "      at the most; a summary line on standard error ends it (seconds, peak, why it stopped)",
     &RunRender,
     {kSeconds}},
    {"import",
     "IN OUT",
     "convert a tracker module (MOD, XM, S3M, IT, ...) into the magazine's song format",
     [](const Arguments& args) { return RunImport("import", args); },
     {}},
    {"import-mod",
     "IN OUT",
     "another name for import",
     [](const Arguments& args) { return RunImport("import-mod", args); },
     {}},
    {"pack", "SRC DIR", "build DATA.001 to DATA.006 from an authoring folder", &RunPack, {}},
    {"unpack", "DIR OUT", "export an issue: texts, HTML, pictures as PNG, songs as WAV", &RunUnpack, {}},
};

// Every refusal is one line that begins with the program's name.
ToolCommandLine Refuse(std::string line) {
  ToolCommandLine result;
  result.action = ToolCommandLine::Action::kRefuse;
  result.error = "vornelux-tool: " + std::move(line);
  return result;
}

}  // namespace

ToolCommandLine ParseToolCommandLine(const std::vector<std::string>& args) {
  const host::ParsedArguments parsed = host::ParseArguments(args, kOptions);
  // A malformed option is refused before --help or --version is looked at.
  if (!parsed.error.empty()) return Refuse(parsed.error + " (see --help)");
  ToolCommandLine result;
  // The first --help or --version ends parsing at once with that action, whatever else is on the
  // line; "render --version" gives kVersion.
  for (const host::OptionUse& use : parsed.options) {
    if (use.def->id == kHelp) result.action = ToolCommandLine::Action::kHelp;
    if (use.def->id == kVersion) result.action = ToolCommandLine::Action::kVersion;
    if (result.action != ToolCommandLine::Action::kRun) return result;
  }
  // Options given with no operand leave the command missing.
  if (parsed.operands.empty()) return Refuse("a command is missing (see --help)");
  const std::string& name = parsed.operands.front();
  const auto command =
      std::find_if(std::begin(kCommands), std::end(kCommands), [&](const ToolCommand& c) { return c.name == name; });
  if (command == std::end(kCommands)) return Refuse("unknown command '" + name + "' (see --help)");
  result.command = &*command;
  // The operands after the command's name are passed on, and how many there are is left to the
  // command to check.
  result.arguments.assign(parsed.operands.begin() + 1, parsed.operands.end());
  // An option the command does not list is refused. An accepted one is appended as its long name
  // and then its value, so "render a.song b.wav --seconds 5" gives {"a.song", "b.wav",
  // "--seconds", "5"}.
  for (const host::OptionUse& use : parsed.options) {
    if (std::find(command->options.begin(), command->options.end(), use.def->id) == command->options.end())
      return Refuse(name + " takes no option " + std::string(use.def->name) + " (see --help)");
    result.arguments.emplace_back(use.def->name);
    result.arguments.push_back(use.value);
  }
  return result;
}

std::string ToolUsageText() {
  std::string text = "usage: vornelux-tool COMMAND ARGS... [OPTIONS]\n\nCommands:\n";
  for (const ToolCommand& c : kCommands) {
    // Each command's line lists its operands and, for each option id it takes, "[--name VALUE]",
    // as in "  render SONG OUT.wav [--seconds S]".
    std::string left = "  " + std::string(c.name) + " " + std::string(c.operands);
    for (const int id : c.options)
      for (const host::OptionDef& o : kOptions)
        if (o.id == id) left += " [" + std::string(o.name) + " " + std::string(o.value_name) + "]";
    text += left + "\n      " + std::string(c.help) + "\n";
  }
  text +=
      "\nOptions (a value follows its option, or is joined to it by '=': --seconds=5):\n" + host::OptionsHelp(kOptions);
  text +=
      "\nExit codes:\n"
      "  0    done\n"
      "  1    a fault in an input or an output, named on standard error; an output is then\n"
      "       left as it was\n"
      "  64   a bad command line\n";
  return text;
}

}  // namespace tools
