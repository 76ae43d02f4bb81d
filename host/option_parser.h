// The one command-line parser of both programs: options from a program's table, given as
// "--name VALUE", "--name=VALUE" or a short "-x", and the table's lines for --help.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct OptionDef {
  int id = 0;                   // the program's own number for the option
  std::string_view name;        // "--data"
  char short_name = 0;          // 'h' for "-h"; 0 for none
  std::string_view value_name;  // "DIR"; empty for an option that takes no value
  std::string_view help;        // one or more lines, '\n' between them
};

struct OptionUse {
  const OptionDef* def = nullptr;
  std::string value;  // empty for an option without a value
};

struct ParsedArguments {
  std::vector<OptionUse> options;     // in the order given
  std::vector<std::string> operands;  // every other argument, in order
  std::string error;                  // "unknown option --x", or empty
};

// An argument that begins with "--" is an option of the table or an error; "-x" is one where
// the table has that short name, and an operand otherwise (a DOS program's "-y" stays one).
ParsedArguments ParseArguments(const std::vector<std::string>& args, std::span<const OptionDef> table);

// Two columns: the option with its value, and its help.
std::string OptionsHelp(std::span<const OptionDef> table);

}  // namespace host
