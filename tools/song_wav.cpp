// Songs exported as WAV files.
#include "tools/song_wav.h"

#include <cstdio>

#include "host/replacing_file.h"
#include "host/wav_writer.h"
#include "tools/pack_fault.h"
#include "tools/render.h"

namespace tools {

namespace fs = std::filesystem;

void WriteSongWav(const std::vector<uint8_t>& song, const std::string& song_name, const fs::path& wav_path,
                  uint64_t limit_frames) {
  // The file is opened once the song has loaded, and put in place only when it is whole.
  host::ReplacingFile out;
  host::WavWriter wav;
  std::string open_error;
  RenderRequest request;
  request.limit_frames = limit_frames;
  request.loaded = [&] {
    open_error = out.Open(wav_path.string());
    if (open_error.empty()) open_error = wav.Open(out.file());
    return open_error.empty();
  };
  const RenderOutcome outcome =
      RenderSong(song, request, [&](const int16_t* frames, size_t n) { wav.Write(frames, n); });
  if (outcome.refused)
    throw PackFault(song_name, 0, outcome.report.empty() ? std::string("refused as a song file") : outcome.report);
  if (!open_error.empty()) throw PackFault(wav_path.string(), 0, "cannot be written: " + open_error);
  if (!wav.Close()) throw PackFault(wav_path.string(), 0, "cannot be written");
  if (const std::string error = out.Commit(); !error.empty())
    throw PackFault(wav_path.string(), 0, "cannot be written: " + error);
  if (!outcome.came_back) {
    const double seconds = static_cast<double>(outcome.frames) / host::WavWriter::kRateHz;
    std::fprintf(stderr,
                 "vornelux-tool: %s: cut at %.1f s in %s: the song has not come back to a position it has "
                 "played by then\n",
                 song_name.c_str(), seconds, wav_path.string().c_str());
  }
}

}  // namespace tools
