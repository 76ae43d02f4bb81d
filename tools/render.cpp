// Songs played through the player and the emulated card.
#include "tools/render.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "host/replacing_file.h"
#include "host/wav_writer.h"
#include "pc/machine.h"
#include "platform/interrupts.h"
#include "player/player_control.h"
#include "player/row_decoder.h"
#include "player/tick_clock.h"
#include "shell/program_state.h"
#include "song/song_loader.h"
#include "song/song_store.h"

namespace tools {

namespace {

constexpr size_t kBlockFrames = 16384;
constexpr uint16_t kCardPort = 0x220;
constexpr std::string_view kLoaderRefusal = "Song file DATA.005 not loaded: ";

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
    if (request.loaded && !request.loaded()) {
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
    // The loader names the machine's file, which the user never saw; the caller names theirs.
    if (outcome.report.rfind(kLoaderRefusal, 0) == 0)
      outcome.report = "not a song file that the player loads: " + outcome.report.substr(kLoaderRefusal.size());
  } else if (code != 0 || !machine.last_stop().report.empty()) {
    outcome.refused = true;
    outcome.report = machine.last_stop().report.empty() ? machine.last_stop().host_message : machine.last_stop().report;
  }
  return outcome;
}

WavRender RenderSongToWav(const std::vector<uint8_t>& song, RenderRequest request, const std::string& path,
                          const FrameSink& also) {
  host::ReplacingFile out;
  host::WavWriter wav;
  std::string open_error;
  request.loaded = [&] {
    open_error = out.Open(path);
    if (open_error.empty()) open_error = wav.Open(out.file());
    return open_error.empty();
  };
  WavRender result;
  result.outcome = RenderSong(song, request, [&](const int16_t* interleaved, size_t n) {
    wav.Write(interleaved, n);
    if (also) also(interleaved, n);
  });
  if (result.outcome.refused) return result;
  if (!open_error.empty())
    result.write_error = "cannot be written: " + open_error;
  else if (!wav.Close())
    result.write_error = "cannot be written";
  else if (const std::string error = out.Commit(); !error.empty())
    result.write_error = "cannot be written: " + error;
  return result;
}

}  // namespace tools
