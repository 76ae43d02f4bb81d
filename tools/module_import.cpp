// import: modules of any format to song files, through the module library.
#include "tools/module_import.h"

#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "host/replacing_file.h"
#include "tools/commands.h"
#include "tools/input_file.h"
#include "tools/losses.h"
#include "tools/module_effects.h"
#include "tools/module_patterns.h"
#include "tools/module_plan.h"
#include "tools/module_samples.h"

namespace tools {

namespace {

using Context = std::unique_ptr<char, void (*)(xmp_context)>;

void FreeContext(xmp_context c) {
  if (xmp_get_player(c, XMP_PLAYER_STATE) >= XMP_STATE_LOADED) xmp_release_module(c);
  xmp_free_context(c);
}

std::string LibraryError(int code) {
  switch (code) {
    case XMP_ERROR_FORMAT: return "not a format it knows";
    case XMP_ERROR_LOAD: return "the file is damaged or cut short";
    case XMP_ERROR_DEPACK: return "the packed file cannot be unpacked";
    case XMP_ERROR_SYSTEM: return std::strerror(xmp_syserrno());
    case XMP_ERROR_INVALID: return "invalid input";
    default: return "error " + std::to_string(code);
  }
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The family of the module library's loader, and whether slides are linear, which the
// library keeps to itself: it is read from the module's header.
ModuleKind KindOf(const std::string& loader, const uint8_t* data, size_t size, std::string& name) {
  ModuleKind kind;
  name = loader;
  if (loader == "Fast Tracker II") {
    kind.family = ModuleFamily::kXm;
    name = "XM";
    kind.linear = size >= 76 && std::memcmp(data, "Extended Module: ", 17) == 0 ? (Le16(data + 74) & 1) != 0 : true;
  } else if (loader == "Impulse Tracker") {
    kind.family = ModuleFamily::kIt;
    name = "IT";
    kind.linear = size >= 0x2E && std::memcmp(data, "IMPM", 4) == 0 && (Le16(data + 0x2C) & 8) != 0;
  } else if (loader == "Scream Tracker 3") {
    kind.family = ModuleFamily::kS3m;
    name = "S3M";
  } else if (loader == "Amiga Protracker/Compatible" || loader == "Startrekker" || loader == "Soundtracker") {
    kind.family = ModuleFamily::kMod;
    name = "MOD";
  }
  return kind;
}

// What every use of a module instrument loses, once per instrument.
void NoteInstrumentLosses(const xmp_module& m, const ModulePlan& plan, Losses& losses) {
  std::vector<bool> seen(m.ins, false);
  for (const auto& [instrument, sub] : plan.instruments) {
    const xmp_subinstrument& s = m.xxi[instrument].sub[sub];
    if (s.vde != 0 && s.vra != 0) losses.Add("instruments with auto-vibrato");
    if (s.nna != XMP_INST_NNA_CUT) losses.Add("new-note actions (notes cut instead)");
    if (seen[instrument]) continue;
    seen[instrument] = true;
    const xmp_instrument& ins = m.xxi[instrument];
    if (ins.aei.flg & XMP_ENVELOPE_ON) losses.Add("instruments with volume envelopes");
    if (ins.pei.flg & XMP_ENVELOPE_ON) losses.Add("instruments with panning envelopes");
    if (ins.fei.flg & XMP_ENVELOPE_ON) losses.Add("instruments with pitch or filter envelopes");
  }
}

// A name into a field of 32 bytes that the reader does not read, cut if longer.
void CopyName(uint8_t (&field)[32], const std::string& name) {
  std::memcpy(field, name.data(), std::min(name.size(), sizeof field));
}

SongImage BuildImage(const xmp_module& m, const ModulePlan& plan, std::vector<SongSample>& samples,
                     const SongPatterns& patterns) {
  SongImage image = EmptySongImage();
  CopyName(image.header.text, m.name);
  image.header.last_channel = static_cast<uint16_t>(plan.channels - 1);
  // Not read by the player (row 0 carries them), but they tell a reader of the file.
  image.header.tempo = static_cast<uint16_t>(m.bpm);
  image.header.speed = static_cast<uint16_t>(m.spd);
  for (size_t i = 0; i < patterns.order.size(); ++i) image.order.entries[i] = patterns.order[i];
  image.patterns = patterns.patterns;
  for (SongSample& s : samples) {
    SongInstrument instrument;
    instrument.sample = s.data;
    const uint16_t rate = FitRate(s);
    instrument.record = MakeInstrumentRecord(static_cast<uint32_t>(s.data.size()), s.loop_start,
                                             static_cast<int32_t>(s.loop_length), s.volume, rate);
    CopyName(instrument.record.unused37, s.name);
    image.instruments.push_back(std::move(instrument));
  }
  return image;
}

// A MOD cell has room for sample numbers up to 255, but the format has 31 samples.
// ProTracker-style players ignore a larger number: the cell's note plays on with the
// channel's sample, as if the cell named none. The import does the same (rather than drop
// the note), so that the song sounds as the module does there. Returns the cells changed.
long IgnoreSampleNumbersAbove31(xmp_module& m) {
  constexpr int kModSamples = 31;
  long cells = 0;
  for (int t = 0; t < m.trk; ++t) {
    xmp_track* track = m.xxt[t];
    if (!track) continue;
    for (int r = 0; r < track->rows; ++r) {
      xmp_event& e = track->event[r];
      if (e.ins > kModSamples) e.ins = 0, ++cells;
    }
  }
  return cells;
}

void Convert(const xmp_module& m, const ModuleKind& kind, Losses losses, ModuleImport& out) {
  const ModulePlan plan = PlanModule(m, losses);
  std::vector<SongSample> samples;
  for (const auto& [instrument, sub] : plan.instruments) samples.push_back(ConvertSample(m, instrument, sub, losses));
  NoteInstrumentLosses(m, plan, losses);
  if (!FitCardMemory(samples)) {
    out.error = "its samples do not fit the card's memory";
    return;
  }
  for (SongSample& s : samples) FitRate(s);
  // The song file reaches its chunks through 16-bit positions of 16 bytes: when the patterns
  // and samples together go beyond that, the longest sample gives way too.
  for (;;) {
    Losses pattern_losses;
    const SongPatterns patterns = ConvertPatterns(m, kind, plan, samples, pattern_losses);
    out.image = BuildImage(m, plan, samples, patterns);
    std::string problem;
    if (WriteSongFile(out.image, out.song, problem)) {
      losses.Merge(pattern_losses);
      break;
    }
    if (!HalveLongest(samples)) {
      out.error = problem;
      return;
    }
  }
  NoteResampling(samples, losses);
  if (m.rst != 0) losses.Add("restart position (the song starts again from its beginning)");
  out.losses = losses.Items();
  out.ok = true;
}

}  // namespace

ModuleImport ImportModule(const uint8_t* data, size_t size) {
  ModuleImport out;
  if (size == 0) {
    out.error = "the module library cannot read it: the file is empty";
    return out;
  }
  xmp_test_info info{};
  xmp_test_module_from_memory(data, static_cast<long>(size), &info);
  Context context(xmp_create_context(), FreeContext);
  const int code = xmp_load_module_from_memory(context.get(), data, static_cast<long>(size));
  if (code < 0) {
    out.error = "the module library cannot read it: " + LibraryError(-code);
    return out;
  }
  xmp_module_info module_info{};
  xmp_get_module_info(context.get(), &module_info);
  xmp_module& m = *module_info.mod;
  std::string name;
  const ModuleKind kind = KindOf(info.type, data, size, name);
  out.format = name + ", " + std::to_string(m.chn) + (m.chn == 1 ? " channel" : " channels");
  Losses losses;
  if (kind.family == ModuleFamily::kMod)
    losses.Add("cells with sample numbers above 31 (ignored, as ProTracker does)", IgnoreSampleNumbersAbove31(m));
  Convert(m, kind, std::move(losses), out);
  return out;
}

bool IsModule(const std::vector<uint8_t>& bytes) {
  xmp_test_info info{};
  return !bytes.empty() && xmp_test_module_from_memory(bytes.data(), static_cast<long>(bytes.size()), &info) == 0;
}

std::string LossList(const std::vector<std::string>& losses) {
  std::string line;
  for (const std::string& item : losses) line += (line.empty() ? "" : ", ") + item;
  return line;
}

int RunImport(const std::string& command, const Arguments& args) {
  if (args.size() != 2 || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0) {
    std::fprintf(stderr, "vornelux-tool: %s takes IN and OUT (see --help)\n", command.c_str());
    return 64;
  }
  const std::string& in = args[0];
  const std::string& out_path = args[1];
  std::vector<uint8_t> bytes;
  if (const std::string error = ReadInputFile(in, "a module", bytes); !error.empty()) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  const ModuleImport result = ImportModule(bytes);
  const std::string where = result.format.empty() ? in : in + " (" + result.format + ")";
  if (!result.ok) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", where.c_str(), result.error.c_str());
    return 1;
  }
  // Written whole or not at all: a failed write leaves what was at out_path as it was.
  const std::string_view song(reinterpret_cast<const char*>(result.song.data()), result.song.size());
  if (const std::string error = host::WriteWholeFile(out_path, song); !error.empty()) {
    std::fprintf(stderr, "vornelux-tool: %s: cannot be written: %s\n", out_path.c_str(), error.c_str());
    return 1;
  }
  if (!result.losses.empty())
    std::fprintf(stderr, "vornelux-tool: warning: %s: not carried over exactly: %s\n", where.c_str(),
                 LossList(result.losses).c_str());
  return 0;
}

}  // namespace tools
