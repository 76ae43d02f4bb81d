// The reader's run.
#include "host/runner.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/ending_signals.h"
#include "host/recording_file.h"
#include "host/wav_writer.h"

// The POSIX list of the process's environment entries, read by HostEnvironment.
extern char** environ;

namespace host {

namespace {

// Prints the line on the error stream and gives the bad-option exit code; each refusal before the
// machine is built goes through here.
int Refuse(const HostStreams& streams, const std::string& line) {
  std::fprintf(streams.err, "%s\n", line.c_str());
  std::fflush(streams.err);
  return kExitBadOption;
}

// Stops the front end before the machine goes away, whatever way the run ends.
struct FinishGuard {
  FrontEnd* front_end;
  // The guard is declared after the machine in the same block, so it is destroyed first and Finish
  // runs while the machine still exists, also when an exception leaves the block.
  ~FinishGuard() { front_end->Finish(); }
};

// Builds the one-line message for an output that cannot be written, such as "vornelux: --wav:
// cannot write 'a.wav': " followed by the reason.
std::string CannotWrite(const std::string& option, const std::string& path, const std::string& what) {
  return "vornelux: " + option + ": cannot write '" + path + "': " + what;
}

// Deleter for the trace stream's unique_ptr, so a refusal after Release still closes the stream.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

std::map<std::string, std::string> HostEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    // Entries without '=' or with an empty name are skipped. Names are upper-cased, and emplace
    // keeps the first of two that then match, so of 'Path' and 'PATH' the one earlier in environ
    // wins.
    if (!eq || eq == *e) continue;
    std::string name(*e, static_cast<size_t>(eq - *e));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    env.emplace(std::move(name), std::string(eq + 1));
  }
  return env;
}

std::map<std::string, std::string> MachineEnvironment(const std::map<std::string, std::string>& host_environment,
                                                      bool sound_card) {
  std::map<std::string, std::string> env = host_environment;
  // Without a card ULTRASND is removed even when the host set it; with a card, a value the host
  // set is kept as it is.
  if (!sound_card)
    env.erase("ULTRASND");
  else if (!env.count("ULTRASND"))
    env["ULTRASND"] = "220,1,1,7,11";
  return env;
}

int RunReader(const std::vector<std::string>& args, const HostStreams& streams, const std::function<void()>& entry,
              const WindowMaker& make_window, const std::map<std::string, std::string>& host_environment,
              const DemoIssue& demo_issue) {
  const CommandLine command_line = ParseCommandLine(args);
  switch (command_line.action) {
    case CommandLine::Action::kRefuse: return Refuse(streams, command_line.error);
    case CommandLine::Action::kHelp:
      std::fputs(UsageText().c_str(), streams.out);
      std::fflush(streams.out);
      return 0;
    case CommandLine::Action::kVersion:
      std::fprintf(streams.out, "vornelux %s\n", VX_VERSION);
      std::fflush(streams.out);
      return 0;
    case CommandLine::Action::kRun: break;
  }
  const HostOptions& options = command_line.options;
  // Headless, the reader runs on virtual time until the program ends, which it does only when
  // its user leaves: without a limit or a script the run would go on for ever, saying nothing.
  if (options.headless && !options.script_file && !options.max_frames)
    return Refuse(streams, "vornelux: --headless needs --max-frames N or a --script FILE that leaves the reader");

  pc::MachineConfig config;
  if (options.demo) {
    if (demo_issue) config.files = demo_issue();
    if (config.files.empty()) return Refuse(streams, "vornelux: this build has no built-in demo issue");
  } else {
    std::error_code ec;
    const std::filesystem::path dir =
        options.data_dir ? std::filesystem::path(*options.data_dir) : std::filesystem::current_path(ec);
    if (!std::filesystem::is_directory(dir, ec))
      return Refuse(streams, "vornelux: --data: '" + dir.string() + "' is not a folder");
    config.data_dir = dir;
  }

  std::vector<ScriptCommand> script;
  if (options.script_file) {
    std::error_code ec;
    // Checked before opening, so a folder gets its own message instead of the read error below.
    if (std::filesystem::is_directory(*options.script_file, ec))
      return Refuse(streams, "vornelux: --script: '" + *options.script_file + "' is a folder, not a script");
    std::ifstream in(*options.script_file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // A file that does not open, or a read that breaks off, refuses the run; an empty file reads
    // as an empty script.
    if (!in || in.bad()) return Refuse(streams, "vornelux: --script: cannot read '" + *options.script_file + "'");
    ParsedScript parsed = ParseScript(text.str(), *options.script_file);
    if (!parsed.error.empty()) return Refuse(streams, parsed.error);
    script = std::move(parsed.commands);
  }

  // The window first: a run that cannot start leaves the files it would record over alone.
  HostConsole console(streams.out, streams.in_fd);
  std::unique_ptr<FrontEnd> front_end;
  if (options.headless) {
    front_end = std::make_unique<FrontEnd>(console, streams.err, std::move(script), options.max_frames);
  } else {
    if (!make_window) {
      std::fprintf(streams.err, "vornelux: no display: this build has no window (use --headless)\n");
      return kExitNoDisplay;
    }
    std::string error;
    // The script is moved into the parts in this branch as in the headless one, so only the front
    // end keeps it.
    front_end = make_window(FrontEndParts{console, streams.err, std::move(script), options}, error);
    if (!front_end) {
      std::fprintf(streams.err, "%s\n", error.c_str());
      return kExitNoDisplay;
    }
  }

  // From here on, an ending signal puts the terminal back and leaves a playable recording.
  EndingSignals ending_signals;
  // Both recordings are opened before either is emptied: a run refused here leaves the files
  // it would have recorded over as they were.
  RecordingFile wav_file, trace_file;
  if (options.wav_file) {
    if (const std::string what = wav_file.Open(*options.wav_file); !what.empty())
      return Refuse(streams, CannotWrite("--wav", *options.wav_file, what));
  }
  if (options.trace_file) {
    if (const std::string what = trace_file.Open(*options.trace_file); !what.empty())
      return Refuse(streams, CannotWrite("--trace-ports", *options.trace_file, what));
  }
  WavWriter wav;
  if (options.wav_file) {
    std::string what = wav_file.Start();
    // Start empties the file first; the WavWriter then takes the stream over from the
    // RecordingFile.
    if (what.empty()) what = wav.Open(wav_file.Release(), true);
    if (!what.empty()) return Refuse(streams, CannotWrite("--wav", *options.wav_file, what));
  }
  // Owns the trace stream from here on, so any return before the machine runs still closes it.
  std::unique_ptr<std::FILE, FileCloser> trace;
  if (options.trace_file) {
    if (const std::string what = trace_file.Start(); !what.empty())
      return Refuse(streams, CannotWrite("--trace-ports", *options.trace_file, what));
    trace.reset(trace_file.Release());
  }

  config.arguments = options.dos_arguments;
  config.environment = MachineEnvironment(host_environment, options.sound_card);
  config.sound_card = options.sound_card;
  config.mouse = options.mouse;
  if (options.free_memory) config.free_memory = *options.free_memory;

  int exit_code = 0;
  int trace_error = 0;
  pc::MachineStop stop;
  FrontEnd& front = *front_end;
  bool wav_failure_told = false;
  {
    // The machine lives only in this block, so it is destroyed, after the guard's Finish, before
    // the terminal is restored below.
    pc::Machine machine(std::move(config), front_end.get());
    FinishGuard guard{front_end.get()};
    if (trace) machine.SetPortTraceFile(trace.get());
    if (wav.is_open())
      machine.SetAudioSink([&](const int16_t* frames, size_t n) {
        switch (wav.Write(frames, n)) {
          case WavWriter::News::kNone: break;
          case WavWriter::News::kFailed:
            wav_failure_told = true;
            front.OutputFailed(CannotWrite("--wav", *options.wav_file, wav.error()));
            break;
          case WavWriter::News::kFull:
            front.OnDiagnostic("vornelux: --wav: '" + *options.wav_file +
                               "' holds 4 GiB of sound, the most a WAV file can; the rest of the run is not in it");
            break;
        }
      });
    front_end->Start(machine);
    exit_code = machine.Run(entry);
    // The stop and the trace error are copied out while the machine still exists.
    stop = machine.last_stop();
    trace_error = machine.port_trace_file_error();
  }
  // The window and the sound are gone now; the terminal goes back before the last words.
  console.RestoreTerminal();
  if (wav.is_open() && !wav.Close() && !wav_failure_told)
    front.OutputFailed(CannotWrite("--wav", *options.wav_file, wav.error()));
  if (trace) {
    // Flush and close errors count only when the machine had no trace error; release hands the
    // stream to fclose so the deleter does not close it again.
    if (std::fflush(trace.get()) != 0 && !trace_error) trace_error = errno;
    if (std::fclose(trace.release()) != 0 && !trace_error) trace_error = errno;
    if (trace_error) front.OutputFailed(CannotWrite("--trace-ports", *options.trace_file, std::strerror(trace_error)));
  }
  // A run that would say it went well (or that it ran to its --max-frames) says it failed.
  if (front.output_failed() && (exit_code == 0 || exit_code == kExitMaxFrames)) exit_code = kExitOutputFailed;
  if (!stop.report.empty()) {
    // The machine's report goes to the console after EndOpenLine, and the host's message goes to
    // standard error.
    console.EndOpenLine();
    console.Write(stop.report + "\n");
  }
  if (!stop.host_message.empty()) {
    std::fprintf(streams.err, "%s\n", stop.host_message.c_str());
    std::fflush(streams.err);
  }
  return exit_code;
}

}  // namespace host
