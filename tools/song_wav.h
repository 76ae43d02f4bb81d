// A song of an issue played into a WAV file for export.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/render.h"

namespace tools {

// Plays the song file's bytes from its beginning into `wav` until it comes back to a position
// that it has played, its whole length. A song still going after `limit_frames` is cut there,
// and one line on stderr says where and why. Throws PackFault naming `song_name` when the player
// refuses the song (no WAV file is left then), or `wav` when it cannot be written.
void WriteSongWav(const std::vector<uint8_t>& song, const std::string& song_name, const std::filesystem::path& wav,
                  uint64_t limit_frames = kRenderLimitFrames);

}  // namespace tools
