// import-mod: ProTracker-family modules to song files.
#include "tools/import_mod.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "tools/commands.h"

namespace tools {

namespace {

// Index 0 holds 0 so that notes 1..96 index the table directly; the periods shrink as the index
// grows.
constexpr uint16_t kPeriods[97] = {0,    6848, 6464, 6096, 5760, 5424, 5120, 4832, 4560, 4304, 4064, 3840, 3624, 3424,
                                   3232, 3048, 2880, 2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812, 1712, 1616, 1524,
                                   1440, 1356, 1280, 1208, 1140, 1076, 1016, 960,  906,  856,  808,  762,  720,  678,
                                   640,  604,  570,  538,  508,  480,  453,  428,  404,  381,  360,  339,  320,  302,
                                   285,  269,  254,  240,  226,  214,  202,  190,  180,  170,  160,  151,  143,  135,
                                   127,  120,  113,  107,  101,  95,   90,   85,   80,   76,   72,   68,   64,   60,
                                   56,   54,   50,   47,   45,   43,   40,   38,   36,   34,   32,   30,   28};

// 20 bytes of title, 31 sample headers of 30 bytes, the song length and one more byte, 128 order
// entries and the 4-byte signature: 20 + 930 + 2 + 128 + 4 = 1084, matching the offsets 20, 950,
// 952 and 1080 read below.
constexpr size_t kHeaderBytes = 1084;
// Every pattern has 64 rows of 4 bytes per channel, so a 4-channel pattern takes 64 * 4 * 4 = 1024
// bytes.
constexpr int kRows = 64;
// Channels past this count get no column of their own; only their jumps, breaks, speeds and
// pattern delays are moved onto the last kept channel.
constexpr int kChannelLimit = 32;
// Longer samples are cut to this many bytes, but the read position still skips their full length.
constexpr uint32_t kSampleLimit = 0xFFFF;

// Big-endian: bytes 0x01 0x02 give 258.
uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Channels named by the signature at byte 1080, or 0 for none of the family.
int ChannelsOfSignature(const uint8_t* s) {
  // Built with an explicit length so zero bytes stay in the text and simply fail every comparison.
  const std::string sig(reinterpret_cast<const char*>(s), 4);
  if (sig == "M.K." || sig == "M!K!" || sig == "M&K!" || sig == "FLT4" || sig == "N.T.") return 4;
  if (sig == "OKTA" || sig == "CD81") return 8;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // One digit from 1 to 9 before "CHN", so "6CHN" gives 6 and "0CHN" is refused.
  if (digit(sig[0]) && sig.substr(1) == "CHN" && sig[0] != '0') return sig[0] - '0';
  // Two digits before "CH": "16CH" gives 16, while "00CH" gives 0 and is refused.
  if (digit(sig[0]) && digit(sig[1]) && sig.substr(2) == "CH") {
    const int n = (sig[0] - '0') * 10 + (sig[1] - '0');
    return n > 0 ? n : 0;
  }
  return 0;
}

// Counts what could not be carried over, by kind, in the order first met.
class Losses {
 public:
  // The first Add of a kind fixes its place in the list, and every Add of it raises its count.
  void Add(const std::string& what) {
    if (counts_.find(what) == counts_.end()) order_.push_back(what);
    ++counts_[what];
  }
  // Each kind becomes "kind xN", e.g. three tremolos give "tremolo (7xy) x3".
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (const std::string& what : order_) items.push_back(what + " x" + std::to_string(counts_.at(what)));
    return items;
  }

 private:
  // Kinds in the order first met.
  std::vector<std::string> order_;
  // Times each kind was met.
  std::map<std::string, int> counts_;
};

// The module's effect as a row command of the song format; the cell's command stays 255
// when the effect does nothing here.
void ConvertEffect(uint8_t effect, uint8_t p, RowCell& cell, Losses& losses) {
  // High and low nibble of the parameter: p = 0x37 gives x = 3 and y = 7, and arpeggio 037 becomes
  // 0x73.
  const uint8_t x = p >> 4, y = p & 0x0F;
  auto set = [&](uint8_t command, uint8_t parameter) {
    cell.command = command;
    cell.parameter = parameter;
  };
  switch (effect) {
    case 0x0:
      // The song format's arpeggio steps to the low nibble first, the module's to the high.
      if (p != 0) set(0, static_cast<uint8_t>(y << 4 | x));
      break;
    case 0x1:
    case 0x2:
      // A zero step slides nowhere in the module; here it would repeat the last step.
      if (p != 0) set(effect, p);
      break;
    case 0x3:
      // Parameter 255 is stored as 254, and the change is counted.
      if (p == 0xFF) losses.Add("tone portamento speed 255 (as 254)");
      set(3, p == 0xFF ? 0xFE : p);
      break;
    case 0x4: set(4, p); break;
    case 0x5: set(5, p); break;
    case 0x6: set(6, p); break;
    // Tremolo and panning are only counted; the cell keeps its command 255.
    case 0x7: losses.Add("tremolo (7xy)"); break;
    case 0x8: losses.Add("panning (8xx)"); break;
    case 0x9:
      if (p != 0) set(9, p);
      break;
    case 0xA:
      if (p != 0) set(10, p);
      break;
    case 0xB: set(11, p); break;
    // Volumes above 64 are capped: C50 (80) becomes 64.
    case 0xC: set(12, p > 64 ? 64 : p); break;
    case 0xD: {
      const int row = x * 10 + y;  // decimal digits, as the module stores the row
      set(13, static_cast<uint8_t>(row > 63 ? 0 : row));
      break;
    }
    // The high nibble picks the extended effect; those carried over keep their whole parameter
    // under command 14, and most are carried over only when their low nibble is nonzero.
    case 0xE:
      switch (x) {
        case 0x0: losses.Add("filter (E0x)"); break;
        case 0x1:
        case 0x2:
        case 0xA:
        case 0xB:
        case 0xE:
          if (y != 0) set(14, p);
          break;
        case 0x3: losses.Add("glissando (E3x)"); break;
        case 0x4: losses.Add("vibrato waveform (E4x)"); break;
        case 0x5: losses.Add("set finetune (E5x)"); break;
        case 0x6: losses.Add("pattern loop (E6x)"); break;
        case 0x7: losses.Add("tremolo waveform (E7x)"); break;
        case 0x8: losses.Add("E8x"); break;
        case 0x9:
          // Retrigger 0 does nothing in the module; here it would restart on every tick.
          if (y != 0) set(14, p);
          break;
        case 0xC:
          // A cut on tick 0 silences the note at once.
          if (y == 0)
            set(12, 0);
          else
            set(14, p);
          break;
        case 0xD:
          if (y != 0) set(14, p);
          break;
        case 0xF: losses.Add("invert loop (EFx)"); break;
      }
      break;
    case 0xF:
      // F00 is only counted; no command is set for it.
      if (p == 0) {
        losses.Add("stop (F00)");
      } else {
        // Values 32..45 are still passed on unchanged; they are only noted as a loss.
        if (p >= 32 && p < 46) losses.Add("tempo below 46 (as 46)");
        set(15, p);
      }
      break;
  }
}

}  // namespace

// Linear scan of notes 1..96 for the nearest period, where a tie keeps the lower note: period 430
// lies 2 from 428 (note 49) and 23 from 453 (note 48), giving 49. Periods above 6848 give note 1
// and those below 28 give note 96.
uint8_t NoteOfPeriod(uint16_t period) {
  if (period == 0) return 0;
  int best = 1;
  for (int n = 2; n <= 96; ++n)
    if (std::abs(kPeriods[n] - period) < std::abs(kPeriods[best] - period)) best = n;
  return static_cast<uint8_t>(best);
}

// Finetune is taken in 96ths of an octave (eighths of a semitone) around 8363: finetune 0 gives
// 8363, and -8 gives 8363 * 2^(-1/12), about 7893.6, rounded to 7894.
uint16_t RateOfFinetune(int finetune) {
  return static_cast<uint16_t>(std::lround(8363.0 * std::exp2(finetune / 96.0)));
}

bool ConvertModule(const std::vector<uint8_t>& mod, ModConversion& out, std::string& error) {
  // Cleared first, so a failed call leaves an empty conversion rather than an earlier result.
  out = ModConversion{};
  if (mod.size() < kHeaderBytes) {
    error = "not a module: " + std::to_string(mod.size()) + " bytes, shorter than the " + std::to_string(kHeaderBytes) +
            "-byte header of a 31-sample module";
    return false;
  }
  const int channels = ChannelsOfSignature(&mod[1080]);
  if (channels == 0) {
    std::string sig;
    for (int i = 0; i < 4; ++i) {
      const char c = static_cast<char>(mod[1080 + i]);
      sig += (c >= 32 && c < 127) ? c : '?';
    }
    error = "not a ProTracker-family module (signature \"" + sig + "\")";
    return false;
  }
  // The byte at 950 is the number of order entries played.
  const int song_length = mod[950];
  if (song_length == 0 || song_length > 128) {
    error = "malformed module: song length " + std::to_string(song_length) + " (1 to 128)";
    return false;
  }
  int patterns = 0;
  // All 128 order entries count, even past the song length; the highest entry plus one is the
  // pattern count, so a highest entry of 3 means 4 patterns are read.
  for (int i = 0; i < 128; ++i) patterns = std::max(patterns, mod[952 + i] + 1);
  if (patterns > 255) {
    error = "malformed module: order list names pattern 255";
    return false;
  }
  const size_t pattern_bytes = static_cast<size_t>(kRows) * channels * 4;
  // Header plus patterns plus samples: 4 channels, 2 patterns and empty samples need 1084 + 2 *
  // 1024 = 3132 bytes.
  size_t needed = kHeaderBytes + pattern_bytes * patterns;
  uint32_t sample_bytes[32] = {};
  for (int s = 1; s <= 31; ++s) {
    // The length sits 22 bytes into each 30-byte sample header, stored in 16-bit words, hence the
    // doubling.
    sample_bytes[s] = 2u * Big16(&mod[20 + 30 * (s - 1) + 22]);
    needed += sample_bytes[s];
  }
  if (mod.size() < needed) {
    error = "truncated module: " + std::to_string(mod.size()) + " bytes, its patterns and samples need " +
            std::to_string(needed);
    return false;
  }

  Losses losses;
  SongImage& image = out.image;
  image = EmptySongImage();
  // The first 20 bytes of the module are its title.
  std::memcpy(image.header.text, mod.data(), 20);
  const int kept = std::min(channels, kChannelLimit);
  // Eight channels give last_channel 7, and 40 channels give 31.
  image.header.last_channel = static_cast<uint16_t>(kept - 1);
  if (channels > kChannelLimit)
    losses.Add("channels " + std::to_string(kChannelLimit + 1) + ".." + std::to_string(channels) +
               " (only their jumps, breaks, speeds and pattern delays kept)");
  // Only the played entries are copied, though patterns named by later entries were still
  // converted.
  for (int i = 0; i < song_length; ++i) image.order.entries[i] = mod[952 + i];

  for (int n = 0; n < patterns; ++n) {
    std::vector<uint8_t> rows;
    const uint8_t* pattern = &mod[kHeaderBytes + pattern_bytes * n];
    for (int r = 0; r < kRows; ++r) {
      std::vector<RowCell> cells(kept);
      std::vector<RowCell> global;  // commands of channels beyond the format's reach
      for (int c = 0; c < channels; ++c) {
        // Cells are stored row by row, 4 bytes per channel.
        const uint8_t* b = pattern + 4 * (r * channels + c);
        RowCell cell;
        // 12-bit period from the low nibble of byte 0 and byte 1; instrument from the high nibbles
        // of bytes 0 and 2; effect from the low nibble of byte 2, parameter from byte 3. Bytes 11
        // AC 3C 20 give period 428 (note 49), instrument 0x13 and effect C with 0x20.
        const uint16_t period = static_cast<uint16_t>((b[0] & 0x0F) << 8 | b[1]);
        cell.note = NoteOfPeriod(period);
        cell.instrument = static_cast<uint8_t>((b[0] & 0xF0) | (b[2] >> 4));
        ConvertEffect(b[2] & 0x0F, b[3], cell, losses);
        // Beyond the kept channels only the commands 11, 13, 15 and E-nibble 14 survive, stripped
        // of note and instrument.
        if (c < kept) {
          cells[c] = cell;
        } else if (cell.command == 11 || cell.command == 13 || cell.command == 15 ||
                   (cell.command == 14 && (cell.parameter >> 4) == 0xE)) {
          RowCell only;
          only.command = cell.command;
          only.parameter = cell.parameter;
          global.push_back(only);
        }
      }
      // Kept channels first in channel order, then the moved commands on the last kept channel; a
      // 0 byte ends every row.
      for (int c = 0; c < kept; ++c) AppendEntry(rows, static_cast<uint8_t>(c), cells[c]);
      for (const RowCell& cell : global) AppendEntry(rows, static_cast<uint8_t>(kept - 1), cell);
      rows.push_back(0);
    }
    image.patterns.push_back(std::move(rows));
  }

  // Sample data follows the last pattern, one sample after another in header order.
  size_t data = kHeaderBytes + pattern_bytes * patterns;
  bool cut = false;
  for (int s = 1; s <= 31; ++s) {
    const uint8_t* h = &mod[20 + 30 * (s - 1)];
    SongInstrument instrument;
    instrument.present = true;
    uint32_t length = sample_bytes[s];
    if (length > kSampleLimit) {
      length = kSampleLimit;
      cut = true;
    }
    instrument.sample.resize(length);
    // Flipping the top bit turns signed bytes into offset ones: 0x00 becomes 0x80 and 0xFF (-1)
    // becomes 0x7F.
    for (uint32_t i = 0; i < length; ++i) instrument.sample[i] = mod[data + i] ^ 0x80;
    // Advanced by the full length even for a cut sample, so the next sample is read from its true
    // start.
    data += sample_bytes[s];
    // A signed 4-bit value: 0x8 gives -8 and 0xF gives -1.
    int finetune = h[24] & 0x0F;
    if (finetune > 7) finetune -= 16;
    const uint16_t volume = std::min<uint16_t>(h[25], 64);
    // Loop start and length are in 16-bit words like the sample length.
    uint32_t loop_start = 2u * Big16(h + 26);
    uint32_t loop_length = 2u * Big16(h + 28);
    // A loop that starts past the kept bytes is dropped, keeping only a length of 2 or less; one
    // that runs past the end is clipped: length 65535, start 60000, loop 10000 gives 5535.
    if (loop_start >= length) {
      loop_start = 0;
      loop_length = loop_length > 2 ? 0 : loop_length;
    } else if (loop_start + loop_length > length) {
      loop_length = length - loop_start;
    }
    instrument.record =
        MakeInstrumentRecord(length, loop_start, static_cast<int32_t>(loop_length), volume, RateOfFinetune(finetune));
    // The 22-byte sample name goes into the record's unused37 bytes.
    std::memcpy(instrument.record.unused37, h, 22);
    image.instruments.push_back(std::move(instrument));
  }
  if (cut) losses.Add("samples longer than 65535 bytes (cut)");
  // Chunks are found by 16-bit positions of 16 bytes: samples that would start beyond
  // their reach are left out.
  uint32_t used = static_cast<uint32_t>(sizeof(vx::SongHeader) + sizeof(vx::OrderList) + 2 * 31 + 2 * patterns);
  for (const std::vector<uint8_t>& rows : image.patterns)
    used = NextChunkOffset(used) + sizeof(vx::PatternBlock) + static_cast<uint32_t>(rows.size());
  for (size_t i = 0; i < image.instruments.size(); ++i) {
    SongInstrument& instrument = image.instruments[i];
    const uint32_t at = NextChunkOffset(used);
    if (at > kLastChunkOffset) {
      instrument.present = false;
      losses.Add("sample " + std::to_string(i + 1) + " (beyond the song file's 1 MB reach)");
      continue;
    }
    used = at + sizeof(vx::InstrumentRecord) + static_cast<uint32_t>(instrument.sample.size());
  }
  // Kinds in the order first met, each with its count.
  out.losses = losses.Items();
  return true;
}

int RunImportMod(const Arguments& args) {
  // Exit code 64 for wrong arguments, 1 for any failure of reading, converting or writing.
  if (args.size() != 2) {
    std::fputs("vornelux-tool: import-mod takes IN and OUT (see --help)\n", stderr);
    return 64;
  }
  const std::string& in = args[0];
  const std::string& out_path = args[1];
  std::ifstream in_file(in, std::ios::binary);
  if (!in_file) {
    std::fprintf(stderr, "vornelux-tool: %s: cannot be opened\n", in.c_str());
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in_file)), std::istreambuf_iterator<char>());
  ModConversion conversion;
  std::string error;
  if (!ConvertModule(bytes, conversion, error)) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  std::vector<uint8_t> song;
  if (!WriteSongFile(conversion.image, song, error)) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  // Opened only after conversion and writing succeeded, so a bad module leaves OUT untouched.
  std::ofstream out_file(out_path, std::ios::binary | std::ios::trunc);
  out_file.write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
  // Closed before the check so that a failed flush also counts as a write failure.
  out_file.close();
  if (!out_file) {
    std::fprintf(stderr, "vornelux-tool: %s: cannot be written\n", out_path.c_str());
    return 1;
  }
  if (!conversion.losses.empty()) {
    std::string line;
    // All losses go on one warning line, joined by ", "; the command still succeeds.
    for (const std::string& item : conversion.losses) line += (line.empty() ? "" : ", ") + item;
    std::fprintf(stderr, "vornelux-tool: warning: %s: not carried over exactly: %s\n", in.c_str(), line.c_str());
  }
  return 0;
}

}  // namespace tools
