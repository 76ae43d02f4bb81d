// render: a song file into a WAV file.
#include "tools/render.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>

#include "host/wav_writer.h"
#include "pc/machine.h"
#include "platform/interrupts.h"
#include "player/player_control.h"
#include "player/row_decoder.h"
#include "player/tick_clock.h"
#include "shell/program_state.h"
#include "song/song_loader.h"
#include "song/song_store.h"
#include "tools/commands.h"
#include "tools/module_import.h"
#include "tools/pack_fault.h"
#include "tools/song_check.h"

namespace tools {

namespace {

constexpr size_t kBlockFrames = 16384;
constexpr uint16_t kCardPort = 0x220;

// The tick hook sits in front of the player's timer handler and watches the play position
// on every tick. It runs inside the machine's timer interrupt.
struct TickWatch {
  pc::Machine* machine = nullptr;
  platform::InterruptHandler player_handler = nullptr;
  std::set<uint16_t> played;             // order positions entered so far
  bool back = false;                     // the next row comes from a position already played
  std::optional<uint64_t> came_back_at;  // the audio frame of the row tick that plays it
};
TickWatch g_watch;

void WatchTick() {
  const uint64_t frame = g_watch.machine->audio_frames();
  const uint16_t position = vx::Position;
  const uint16_t row = vx::Row;
  const bool delayed = vx::PatternDelay > 0;
  const bool had_rows = vx::RowCursor != nullptr;
  platform::CallInterruptHandler(g_watch.player_handler);
  const bool row_tick = vx::PlayingFlag.load() == 1 && vx::TickCounter == 0;
  if (!row_tick || g_watch.came_back_at) return;
  if (g_watch.back || !had_rows) {
    g_watch.came_back_at = frame;
    return;
  }
  // A row tick that read a row within its pattern moves the row counter on by one; anything
  // else entered a pattern anew: its end, a break, a jump (even to the same position).
  if (delayed || (vx::Position == position && vx::Row == row + 1)) return;
  if (!vx::RowCursor || !g_watch.played.insert(vx::Position).second) g_watch.back = true;
}

// A module of any format that the module library reads is imported in memory first; a file
// that passes as a song file stays one. False with `problem` (naming the file) when the
// import fails.
bool ModuleToSong(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem) {
  try {
    CheckSongFile(path, bytes);
    return true;
  } catch (const PackFault&) {
  }
  if (!IsModule(bytes)) return true;  // the loader says what is wrong with it
  const ModuleImport module = ImportModule(bytes);
  const std::string where = path + " (" + module.format + ")";
  if (!module.ok) {
    problem = where + ": " + module.error;
    return false;
  }
  if (!module.losses.empty())
    std::fprintf(stderr, "vornelux-tool: warning: %s: not carried over exactly: %s\n", where.c_str(),
                 LossList(module.losses).c_str());
  bytes = module.song;
  return true;
}

}  // namespace

RenderOutcome RenderSong(const std::vector<uint8_t>& song, const RenderRequest& request, const FrameSink& sink) {
  RenderOutcome outcome;
  pc::MachineConfig config;
  config.files["DATA.005"] = std::make_shared<const pc::FileBytes>(song);
  config.mouse = false;
  pc::Machine machine(config);
  const bool until_repeat = request.frames == 0;
  const uint64_t total = until_repeat ? request.limit_frames : request.frames;
  const auto started = std::chrono::steady_clock::now();
  auto last_progress = started;
  bool progress_shown = false;

  const int code = machine.Run([&] {
    vx::ResetProgramState();
    vx::InitPlayer();
    vx::InitSongStore();
    vx::StartSound(kCardPort);
    vx::LoadSong("DATA.005");
    if (!vx::CurrentHeader || !vx::CurrentOrderList) {
      outcome.refused = true;
      vx::StopSound();
      vx::FreeSong();
      return;
    }
    g_watch = TickWatch{&machine, platform::GetInterruptVector(platform::kTimerVector), {0}, false, std::nullopt};
    platform::SetInterruptVector(platform::kTimerVector, &WatchTick);
    vx::StartSong(0, 0);
    std::vector<int16_t> block(2 * kBlockFrames);
    while (outcome.frames < total) {
      const uint64_t first = machine.audio_frames();
      size_t n = static_cast<size_t>(std::min<uint64_t>(kBlockFrames, total - outcome.frames));
      machine.RenderAudio(block.data(), n);
      if (until_repeat && g_watch.came_back_at) {
        n = static_cast<size_t>(std::min<uint64_t>(n, *g_watch.came_back_at - first));
        outcome.came_back = true;
      }
      sink(block.data(), n);
      outcome.frames += n;
      if (outcome.came_back) break;
      if (request.progress) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_progress > std::chrono::milliseconds(250)) {
          last_progress = now;
          progress_shown = true;
          std::fprintf(stderr, "\rrendering: %.1f s of music", static_cast<double>(outcome.frames) / 44100.0);
          std::fflush(stderr);
        }
      }
    }
    platform::SetInterruptVector(platform::kTimerVector, g_watch.player_handler);
    vx::StopSong();
    vx::StopSound();
    vx::FreeSong();
  });
  g_watch = TickWatch{};
  if (progress_shown) std::fputs("\n", stderr);
  if (outcome.refused) {
    outcome.report = machine.host_reports();
    while (!outcome.report.empty() && outcome.report.back() == '\n') outcome.report.pop_back();
  } else if (code != 0 || !machine.last_stop().report.empty()) {
    outcome.refused = true;
    outcome.report = machine.last_stop().report.empty() ? machine.last_stop().host_message : machine.last_stop().report;
  }
  return outcome;
}

int RunRender(const Arguments& args) {
  std::vector<std::string> positional;
  std::optional<double> seconds;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seconds") {
      if (i + 1 >= args.size()) {
        std::fputs("vornelux-tool: render: --seconds needs a value\n", stderr);
        return 64;
      }
      char* end = nullptr;
      const double s = std::strtod(args[i + 1].c_str(), &end);
      if (end == args[i + 1].c_str() || *end != '\0' || !(s > 0) || s > 24 * 3600) {
        std::fprintf(stderr, "vornelux-tool: render: bad value for --seconds: '%s'\n", args[i + 1].c_str());
        return 64;
      }
      seconds = s;
      ++i;
    } else if (args[i].size() > 2 && args[i].rfind("--", 0) == 0) {
      std::fprintf(stderr, "vornelux-tool: render: unknown option '%s'\n", args[i].c_str());
      return 64;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) {
    std::fputs("vornelux-tool: render takes SONG and OUT.wav [--seconds S] (see --help)\n", stderr);
    return 64;
  }
  const std::string& song_path = positional[0];
  const std::string& wav_path = positional[1];
  std::ifstream in(song_path, std::ios::binary);
  if (!in || std::filesystem::is_directory(song_path)) {
    std::fprintf(stderr, "vornelux-tool: %s: cannot be opened\n", song_path.c_str());
    return 1;
  }
  std::vector<uint8_t> song((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (std::string problem; !ModuleToSong(song_path, song, problem)) {
    std::fprintf(stderr, "vornelux-tool: %s\n", problem.c_str());
    return 1;
  }
  host::WavWriter wav;
  if (!wav.Open(wav_path).empty()) {
    std::fprintf(stderr, "vornelux-tool: %s: cannot be written\n", wav_path.c_str());
    return 1;
  }
  RenderRequest request;
  if (seconds) request.frames = static_cast<uint64_t>(*seconds * 44100.0 + 0.5);
  request.progress = isatty(STDERR_FILENO) != 0;
  const RenderOutcome outcome =
      RenderSong(song, request, [&](const int16_t* frames, size_t n) { wav.Write(frames, n); });
  const bool written = wav.Close();
  if (outcome.refused) {
    std::remove(wav_path.c_str());
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", song_path.c_str(),
                 outcome.report.empty() ? "refused as a song file" : outcome.report.c_str());
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "vornelux-tool: %s: cannot be written\n", wav_path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tools
