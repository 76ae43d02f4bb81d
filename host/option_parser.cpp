// The command-line parser.
#include "host/option_parser.h"

#include <algorithm>

namespace host {

namespace {

// This is the column where help text begins in --help output.
constexpr size_t kHelpColumn = 24;

// The match is exact on the whole long name, dashes included, as the table stores it ("--data").
const OptionDef* FindLong(std::string_view name, std::span<const OptionDef> table) {
  const auto it = std::find_if(table.begin(), table.end(), [&](const OptionDef& o) { return o.name == name; });
  return it == table.end() ? nullptr : &*it;
}

// Only an exact two-character "-x" can be a short option. "-xy" and "--" never match, and entries
// with short_name 0 are skipped.
const OptionDef* FindShort(std::string_view arg, std::span<const OptionDef> table) {
  if (arg.size() != 2 || arg[0] != '-' || arg[1] == '-') return nullptr;
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const OptionDef& o) { return o.short_name && o.short_name == arg[1]; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args, std::span<const OptionDef> table) {
  ParsedArguments result;
  // This stores the message and returns the result so far. Each caller returns it at once, so
  // parsing ends at the first error.
  auto fail = [&](std::string what) {
    result.error = std::move(what);
    return result;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionDef* def = FindShort(arg, table);
    std::string name = arg;
    bool inline_value = false;
    std::string value;
    if (!def) {
      // An argument that is neither a known short option nor starts with "--" is an operand. That
      // includes an unknown "-y" and a lone "-".
      if (arg.rfind("--", 0) != 0) {
        result.operands.push_back(arg);
        continue;
      }
      // Only the first '=' splits the argument: "--data=a=b" gives the name --data and the value
      // a=b.
      if (const size_t eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inline_value = true;
      }
      def = FindLong(name, table);
      if (!def) return fail("unknown option " + name);
    }
    if (def->value_name.empty()) {
      // An option that takes no value, given as "--help=x", is refused rather than having its
      // value ignored.
      if (inline_value) return fail("option " + name + " takes no value");
    } else {
      if (!inline_value) {
        if (i + 1 >= args.size()) return fail("option " + name + " needs a value");
        // The next argument becomes the value whatever it looks like, so "--data --help" sets the
        // folder to "--help".
        value = args[++i];
      }
      // An empty value is refused in both forms, "--data=" and "--data" followed by an empty
      // argument.
      if (value.empty()) return fail("option " + name + " needs a value");
    }
    result.options.push_back(OptionUse{def, std::move(value)});
  }
  return result;
}

std::string OptionsHelp(std::span<const OptionDef> table) {
  std::string text;
  for (const OptionDef& o : table) {
    std::string left = "  ";
    // The short part always takes four columns ("-h, " or four spaces), so the long names line up.
    left += o.short_name ? std::string{'-', o.short_name, ',', ' '} : std::string(4, ' ');
    left += o.name;
    if (!o.value_name.empty()) left += " " + std::string(o.value_name);
    std::string_view help = o.help;
    bool first = true;
    // The loop runs at least once, so an option with empty help still gets its row.
    while (first || !help.empty()) {
      const size_t nl = help.find('\n');
      const std::string_view line = help.substr(0, nl);
      help = nl == std::string_view::npos ? std::string_view() : help.substr(nl + 1);
      std::string row = first ? left : std::string();
      // A left part that leaves no space before the help column goes on a line of its own, and the
      // help starts on the next line at the column.
      if (row.size() + 1 > kHelpColumn) {
        text += row + "\n";
        row.clear();
      }
      // Both the left part and continuation lines are padded with spaces to column 24.
      row.resize(kHelpColumn, ' ');
      text += row + std::string(line) + "\n";
      first = false;
    }
  }
  return text;
}

}  // namespace host
