// Songs exported as WAV files.
#include "tools/song_wav.h"

#include <cstdio>

#include "host/wav_writer.h"
#include "tools/pack_fault.h"
#include "tools/render.h"

namespace tools {

namespace fs = std::filesystem;

// The request's frame count stays 0, so the render runs until the song comes back to a played
// position or reaches `limit_frames`. A refused song throws before any file replaces the target.
void WriteSongWav(const std::vector<uint8_t>& song, const std::string& song_name, const fs::path& wav_path,
                  uint64_t limit_frames) {
  RenderRequest request;
  request.limit_frames = limit_frames;
  const WavRender render = RenderSongToWav(song, request, wav_path.string());
  const RenderOutcome& outcome = render.outcome;
  if (outcome.refused)
    throw PackFault(song_name, 0, outcome.report.empty() ? std::string("refused as a song file") : outcome.report);
  if (!render.write_error.empty()) throw PackFault(wav_path.string(), 0, render.write_error);
  // Here the render stopped at the limit: 26,460,000 frames at 44100 a second prints "cut at 600.0
  // s".
  if (!outcome.came_back) {
    const double seconds = static_cast<double>(outcome.frames) / host::WavWriter::kRateHz;
    std::fprintf(stderr,
                 "vornelux-tool: %s: cut at %.1f s in %s: the song has not come back to a position it has "
                 "played by then\n",
                 song_name.c_str(), seconds, wav_path.string().c_str());
  }
}

}  // namespace tools
