// The reader's entry points for the web page: the page's address parameters checked (as the
// command line's options) before anything is fetched, the issue's files handed over, and one
// run of the program on a fresh machine, which may be started again.
#include <emscripten.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/demo_issue.h"
#include "host/options.h"
#include "host/runner.h"
#include "host/script.h"
#include "host/web/page_bridge.h"
#include "host/web/web_front_end.h"
#include "shell/startup.h"

namespace {

pc::MemoryFiles g_files;
std::string g_answer;  // the text a function below returns to the page
uint64_t g_audio_hash = 0;
uint64_t g_audio_frames = 0;

std::vector<std::string> Split(const char* text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text ? text : "");
  for (std::string part; std::getline(in, part, separator);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// The page's console: what the program writes to standard output goes to the page.
ssize_t WriteToPage(void*, const char* bytes, size_t size) {
  vx_page_console(bytes, static_cast<int>(size));
  return static_cast<ssize_t>(size);
}

std::FILE* PageConsoleFile() {
  static std::FILE* file = [] {
    std::FILE* f = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, &WriteToPage, nullptr, nullptr});
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
  }();
  return file;
}

void Message(const std::string& line) { vx_page_message(line.data(), static_cast<int>(line.size())); }

// FNV-1a over the bytes of the card's 16-bit frames, low byte first.
void HashAudio(const int16_t* frames, size_t n) {
  for (size_t i = 0; i < 2 * n; ++i) {
    const auto sample = static_cast<uint16_t>(frames[i]);
    for (uint8_t byte : {static_cast<uint8_t>(sample), static_cast<uint8_t>(sample >> 8)}) {
      g_audio_hash ^= byte;
      g_audio_hash *= 0x100000001B3ull;
    }
  }
  g_audio_frames += n;
}

}  // namespace

extern "C" {

// `options`: the command line's options, one a line. Returns "" or the line that refuses them.
EMSCRIPTEN_KEEPALIVE const char* vx_web_check_options(const char* options) {
  const host::CommandLine command_line = host::ParseCommandLine(Split(options, '\n'));
  g_answer = command_line.action == host::CommandLine::Action::kRefuse ? command_line.error : "";
  return g_answer.c_str();
}

// Returns "" or the line that refuses the script.
EMSCRIPTEN_KEEPALIVE const char* vx_web_check_script(const char* text, const char* name) {
  g_answer = host::ParseScript(text, name).error;
  return g_answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void vx_web_clear_files() { g_files.clear(); }

// One file of the issue, under its DOS name.
EMSCRIPTEN_KEEPALIVE void vx_web_add_file(const char* name, const uint8_t* bytes, int size) {
  g_files[name] = std::make_shared<const pc::FileBytes>(bytes, bytes + size);
}

// Runs the program once and returns its exit code. `demo`: the built-in issue, else the
// files handed over. `dos_arguments`: the DOS command line, words apart by spaces.
EMSCRIPTEN_KEEPALIVE int vx_web_run(const char* options, const char* dos_arguments, const char* script_text,
                                    const char* script_name, int demo) {
  const host::CommandLine command_line = host::ParseCommandLine(Split(options, '\n'));
  if (command_line.action != host::CommandLine::Action::kRun) {
    Message(command_line.error);
    return 64;
  }
  const host::HostOptions& o = command_line.options;
  host::ParsedScript script = host::ParseScript(script_text ? script_text : "", script_name ? script_name : "");
  if (!script.error.empty()) {
    Message(script.error);
    return 64;
  }

  pc::MachineConfig config;
  config.files = demo ? host::DemoIssueFiles() : g_files;
  config.arguments = Split(dos_arguments, ' ');
  config.environment = host::MachineEnvironment({}, o.sound_card);
  config.sound_card = o.sound_card;
  config.mouse = o.mouse;
  if (o.free_memory) config.free_memory = *o.free_memory;

  host::HostConsole console(PageConsoleFile(), -1);
  host::WebFrontEnd front_end(console, std::move(script.commands), o.max_frames, o.headless);
  g_audio_hash = 0xCBF29CE484222325ull;
  g_audio_frames = 0;
  int exit_code = 0;
  pc::MachineStop stop;
  {
    pc::Machine machine(std::move(config), &front_end);
    if (o.headless) machine.SetAudioSink(&HashAudio);
    front_end.Start(machine);
    exit_code = machine.Run([] { vx::ProgramMain(); });
    stop = machine.last_stop();
    front_end.Finish();
  }
  if (!stop.report.empty()) {
    console.EndOpenLine();
    console.Write(stop.report + "\n");
  }
  if (!stop.host_message.empty()) Message(stop.host_message);
  return exit_code;
}

// The last headless run's sound: "<frames> <FNV-1a 64 of the samples' bytes, in hex>".
EMSCRIPTEN_KEEPALIVE const char* vx_web_audio_summary() {
  char text[64];
  std::snprintf(text, sizeof text, "%llu %016llx", static_cast<unsigned long long>(g_audio_frames),
                static_cast<unsigned long long>(g_audio_hash));
  g_answer = text;
  return g_answer.c_str();
}

}  // extern "C"

int main() { return 0; }
