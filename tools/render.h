// Songs played through the player and the emulated card, without the reader, as fast as the
// machine allows.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

// How much of a song is played at the most when no length is asked for: ten minutes.
constexpr uint64_t kRenderLimitFrames = 600ull * 44100;

struct RenderRequest {
  // Frames to render; 0: until the song comes back to an order position that it has
  // already played, or `limit_frames`.
  uint64_t frames = 0;
  uint64_t limit_frames = kRenderLimitFrames;
  bool progress = false;  // a progress line on stderr
  // Called once the song has loaded, before the first frame; false ends the render there
  // (frames 0, not refused). Lets a caller open its output only for a song that plays.
  std::function<bool()> loaded;
};

struct RenderOutcome {
  bool refused = false;    // the loader refused the song, or the machine stopped
  std::string report;      // why, when refused, without the file's name
  uint64_t frames = 0;     // frames delivered to the sink
  bool came_back = false;  // ended where the song came back to a played position
};

using FrameSink = std::function<void(const int16_t* interleaved, size_t frames)>;

// Plays the song file's bytes from position 0 (as DATA.005 of a fresh machine) and hands
// every frame, 44100 a second, 16-bit stereo, to `sink`.
RenderOutcome RenderSong(const std::vector<uint8_t>& song, const RenderRequest& request, const FrameSink& sink);

struct WavRender {
  RenderOutcome outcome;
  std::string write_error;  // empty, or what went wrong with the file: "cannot be written[: why]"
};

// RenderSong into the WAV file `path`, every frame also handed to `also` (when set). The file
// is opened only once the song has loaded and replaces its target only when whole: a refused
// song or a failed write leaves the target as it was.
WavRender RenderSongToWav(const std::vector<uint8_t>& song, RenderRequest request, const std::string& path,
                          const FrameSink& also = {});

}  // namespace tools
