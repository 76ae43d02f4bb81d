// render: a song file, or a module imported on the way, into a WAV file, and a summary line.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/wav_writer.h"
#include "tools/commands.h"
#include "tools/input_file.h"
#include "tools/module_import.h"
#include "tools/pack_fault.h"
#include "tools/render.h"
#include "tools/song_check.h"

namespace tools {

namespace {

constexpr double kFramesPerSecond = host::WavWriter::kRateHz;
constexpr double kMaxSeconds = 24 * 3600;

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

// The frames of a --seconds value; nothing for a value that is not a finite number of seconds
// within the range. A value that rounds to no frame is refused: 0 frames would mean the whole
// song.
std::optional<uint64_t> FramesOfSeconds(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxSeconds)
    return std::nullopt;
  const auto frames = static_cast<uint64_t>(std::llround(seconds * kFramesPerSecond));
  if (frames == 0) return std::nullopt;
  return frames;
}

// The loudest sample of either channel.
class PeakMeter {
 public:
  void Add(const int16_t* interleaved, size_t frames) {
    for (size_t i = 0; i < 2 * frames; ++i) peak_ = std::max(peak_, std::abs(int{interleaved[i]}));
  }
  // In decibels relative to full scale (32768), one decimal: "peak -6.0 dBFS"; "silent"
  // when every sample is 0.
  std::string Text() const {
    if (peak_ == 0) return "silent";
    const double db = 20.0 * std::log10(peak_ / 32768.0);
    char text[32];
    std::snprintf(text, sizeof text, "peak %.1f dBFS", db > -0.05 ? 0.0 : db);
    return text;
  }

 private:
  int peak_ = 0;
};

std::string StopText(const RenderOutcome& outcome, bool seconds_given, uint64_t limit_frames) {
  if (outcome.came_back) return "stopped where the song came back to a position it had played";
  if (seconds_given) return "stopped after --seconds";
  return "stopped at the limit of " + std::to_string(limit_frames / static_cast<uint64_t>(kFramesPerSecond) / 60) +
         " minutes (the song had not come back to a position it had played)";
}

}  // namespace

int RunRender(const Arguments& args) {
  std::vector<std::string> positional;
  std::optional<uint64_t> frames;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seconds") {
      if (i + 1 >= args.size()) {
        std::fputs("vornelux-tool: render: --seconds needs a value\n", stderr);
        return 64;
      }
      frames = FramesOfSeconds(args[i + 1]);
      if (!frames) {
        std::fprintf(stderr,
                     "vornelux-tool: render: bad value for --seconds: '%s' (seconds: at least one frame, 1/44100, "
                     "at most %.0f)\n",
                     args[i + 1].c_str(), kMaxSeconds);
        return 64;
      }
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
  std::vector<uint8_t> song;
  if (const std::string error = ReadInputFile(song_path, "a song file or module", song); !error.empty()) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", song_path.c_str(), error.c_str());
    return 1;
  }
  if (std::string problem; !ModuleToSong(song_path, song, problem)) {
    std::fprintf(stderr, "vornelux-tool: %s\n", problem.c_str());
    return 1;
  }

  RenderRequest request;
  if (frames) request.frames = *frames;
  request.progress = isatty(STDERR_FILENO) != 0;
  PeakMeter peak;
  const WavRender render =
      RenderSongToWav(song, request, wav_path, [&](const int16_t* interleaved, size_t n) { peak.Add(interleaved, n); });
  const RenderOutcome& outcome = render.outcome;
  if (outcome.refused) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", song_path.c_str(),
                 outcome.report.empty() ? "refused as a song file" : outcome.report.c_str());
    return 1;
  }
  if (!render.write_error.empty()) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", wav_path.c_str(), render.write_error.c_str());
    return 1;
  }
  std::fprintf(stderr, "vornelux-tool: %s: %.2f s rendered (%llu frames), %s; %s\n", wav_path.c_str(),
               static_cast<double>(outcome.frames) / kFramesPerSecond, static_cast<unsigned long long>(outcome.frames),
               peak.Text().c_str(), StopText(outcome, frames.has_value(), request.limit_frames).c_str());
  return 0;
}

}  // namespace tools
