// The script parser.
#include "host/script.h"

#include <charconv>
#include <limits>
#include <sstream>

namespace host {

namespace {

// Splits on spaces, tabs and carriage returns, so a file with CRLF endings parses the same; runs
// of separators make no empty words.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Parses one command line without its frame; returns an error text or empty.
std::string ParseAction(const std::vector<std::string>& w, ScriptCommand& command) {
  // The caller has checked that there are at least two words, so w[1] exists.
  const std::string& verb = w[1];
  if (verb == "key") {
    if (w.size() != 4) return "expected: <frame> key <KEY> down|up";
    const auto key = KeyByName(w[2]);
    if (!key) return "unknown key '" + w[2] + "'; keys: " + KeyNamesText();
    if (w[3] != "down" && w[3] != "up") return "expected down or up, not '" + w[3] + "'";
    command.action = ScriptKey{*key, w[3] == "down"};
    return {};
  }
  if (verb == "mouse") {
    if (w.size() != 4) return "expected: <frame> mouse <x> <y>";
    int x = 0, y = 0;
    // Positions must fit in 16 signed bits, -32768 to 32767.
    if (!ParseNumber(w[2], x) || x < -32768 || x > 32767) return "'" + w[2] + "' is not a screen position";
    if (!ParseNumber(w[3], y) || y < -32768 || y > 32767) return "'" + w[3] + "' is not a screen position";
    command.action = ScriptMouse{x, y};
    return {};
  }
  if (verb == "button") {
    if (w.size() != 4) return "expected: <frame> button left|right|middle down|up";
    // Left, right and middle become 0, 1 and 2, as ScriptButton numbers them.
    int button = -1;
    if (w[2] == "left") button = 0;
    if (w[2] == "right") button = 1;
    if (w[2] == "middle") button = 2;
    if (button < 0) return "unknown button '" + w[2] + "'";
    if (w[3] != "down" && w[3] != "up") return "expected down or up, not '" + w[3] + "'";
    command.action = ScriptButton{button, w[3] == "down"};
    return {};
  }
  if (verb == "snapshot") {
    if (w.size() != 3) return "expected: <frame> snapshot <FILE.png>";
    command.action = ScriptSnapshot{w[2]};
    return {};
  }
  return "unknown command '" + verb + "'";
}

}  // namespace

ParsedScript ParseScript(std::string_view text, std::string_view name) {
  ParsedScript result;
  uint64_t last_frame = 0;
  int line_number = 0;
  size_t pos = 0;
  // Running while pos <= size also takes a last line with no newline; after a final newline it
  // reads one empty line, which is skipped. For "5 key A down\n" (13 bytes) the second pass has
  // pos 13 and an empty line.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    // A '#' anywhere starts a comment that runs to the end of the line.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;

    // Any error clears the commands already parsed, so a script is taken whole or not at all.
    auto fail = [&](const std::string& what) {
      std::ostringstream message;
      message << "script " << name << ":" << line_number << ": " << what;
      result.commands.clear();
      result.error = message.str();
      return result;
    };
    ScriptCommand command;
    command.line = line_number;
    if (!ParseNumber(words[0], command.frame)) return fail("'" + words[0] + "' is not a frame number");
    if (command.frame == 0) return fail("frames are numbered from 1");
    // Equal frames are allowed, so several commands can share a frame; last_frame starts at 0, and
    // frame 0 is rejected above.
    if (command.frame < last_frame)
      return fail("frame " + words[0] + " comes before frame " + std::to_string(last_frame) + " of an earlier line");
    if (words.size() < 2) return fail("a command must follow the frame number");
    if (std::string what = ParseAction(words, command); !what.empty()) return fail(what);
    last_frame = command.frame;
    result.commands.push_back(std::move(command));
  }
  return result;
}

}  // namespace host
