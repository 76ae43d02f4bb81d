// Songs played through the player and the emulated card, without the reader, as fast as the
// machine allows.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

struct RenderRequest {
  // Frames to render; 0: until the song comes back to an order position that it has
  // already played, or `limit_frames`.
  uint64_t frames = 0;
  uint64_t limit_frames = 600ull * 44100;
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

}  // namespace tools
