// Module samples to song instruments.
#include "tools/module_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace tools {

namespace {

// The rate of a sample with no transpose and no fine tune; the transpose and fine tune move it up
// or down from here.
constexpr double kBaseRate = 8363.0;  // the rate of a sample at its C-2 without transpose
// The highest rate that FitRate lets through; a faster sample is shifted up by octaves instead.
constexpr double kHighestRate = 65535.0;

// Rounds a signed frame, clamps it to -128..127 and offsets it by 128, so 0 becomes 80h (silence)
// and -200 becomes 0.
uint8_t Unsigned(double value) {
  const long v = std::lround(value);
  return static_cast<uint8_t>(std::clamp(v, -128L, 127L) + 128);
}

}  // namespace

SongSample ConvertSample(const xmp_module& module, int instrument, int sub, Losses& losses) {
  SongSample out;
  out.instrument = instrument;
  out.sub = sub;
  const xmp_instrument& ins = module.xxi[instrument];
  const xmp_subinstrument& si = ins.sub[sub];
  out.volume = static_cast<uint16_t>(std::clamp(si.vol, 0, 64));
  // Transpose counts semitones and fine tune counts 128ths of a semitone, so xpo 12 with fin 0
  // gives 2 × 8363 = 16726 Hz, and fin 64 alone gives half a semitone up.
  out.rate = kBaseRate * std::exp2((si.xpo + si.fin / 128.0) / 12.0);
  out.name = ins.name;
  // A slot that names no sample of the module gives a silent instrument that still has its volume,
  // rate and name.
  if (si.sid < 0 || si.sid >= module.smp) {
    out.silent = true;
    return out;
  }
  const xmp_sample& s = module.xxs[si.sid];
  if (s.name[0] != '\0') out.name = s.name;
  if (s.flg & XMP_SAMPLE_SYNTH) {
    losses.Add("synthesized instruments (silent)");
    out.silent = true;
    return out;
  }
  // Missing or empty data gives an instrument with no frames that is not marked silent.
  if (s.data == nullptr || s.len <= 0) return out;

  uint32_t length = static_cast<uint32_t>(s.len);
  uint32_t loop_start = 0, loop_end = 0;
  if (s.flg & XMP_SAMPLE_LOOP) {
    // The loop end is clamped into the sample and the start to no later than the end. A loop of
    // two frames or fewer is dropped, and then the whole sample plays once at its full length.
    loop_end = static_cast<uint32_t>(std::clamp(s.lpe, 0, s.len));
    loop_start = static_cast<uint32_t>(std::clamp(s.lps, 0, static_cast<int>(loop_end)));
    if (loop_end - loop_start > 2) {
      length = loop_end;  // what lies behind a loop is never played
    } else {
      loop_start = loop_end = 0;
    }
  } else if (s.flg & XMP_SAMPLE_SLOOP) {
    losses.Add("sustain loops (played once)");
  }

  // The instrument's and the sample's own volumes scale the sample itself.
  const double gain = std::clamp(si.gvl, 0, 64) / 64.0 * std::clamp(ins.vol, 0, 64) / 64.0;
  out.data.resize(length);
  if (s.flg & XMP_SAMPLE_16BIT) {
    losses.Add("16-bit samples (rounded to 8 bits)");
    for (uint32_t i = 0; i < length; ++i) {
      int16_t frame;
      std::memcpy(&frame, s.data + 2 * i, sizeof frame);  // the library's block need not be aligned
      // Dividing by 256 maps the 16-bit range onto 8 bits: 32767 at full gain gives 128.0, which
      // the clamp holds at 127.
      out.data[i] = Unsigned(frame * gain / 256.0);
    }
  } else {
    const auto* frames = reinterpret_cast<const int8_t*>(s.data);
    for (uint32_t i = 0; i < length; ++i) out.data[i] = Unsigned(frames[i] * gain);
  }
  if (loop_end > loop_start) {
    out.loop_start = loop_start;
    out.loop_length = loop_end - loop_start;
    if (s.flg & XMP_SAMPLE_LOOP_BIDIR) {
      // The card's voices only loop forward: the way back is written out behind the loop,
      // which then runs forward over both directions.
      for (uint32_t i = loop_end - 2; i > loop_start; --i) out.data.push_back(out.data[i]);
      // With a loop of 0..5 over frames 0..4, the copied frames are 3 2 1, giving 0 1 2 3 4 3 2 1
      // with a loop length of 8, so neither turning point plays twice.
      out.loop_length = static_cast<uint32_t>(out.data.size()) - loop_start;
    }
  }
  return out;
}

void HalveSample(SongSample& sample) {
  std::vector<uint8_t>& d = sample.data;
  // Averages each pair of frames, rounding up. An odd last frame is averaged with itself, so 5
  // frames become 3.
  const size_t halved = (d.size() + 1) / 2;
  for (size_t i = 0; i < halved; ++i) {
    const int a = d[2 * i];
    const int b = 2 * i + 1 < d.size() ? d[2 * i + 1] : a;
    d[i] = static_cast<uint8_t>((a + b + 1) / 2);
  }
  d.resize(halved);
  if (sample.loop_length > 0) {
    // The loop is scaled with the data and cut at the new end. If it shrinks to two frames or
    // fewer, it is dropped.
    const uint32_t start = sample.loop_start / 2;
    const uint32_t end =
        std::min<uint32_t>(static_cast<uint32_t>(halved), (sample.loop_start + sample.loop_length) / 2);
    sample.loop_start = start;
    sample.loop_length = end > start + 2 ? end - start : 0;
  }
  // Halving the rate keeps the pitch of the shorter data. The doubled divisor is what
  // NoteResampling later counts.
  sample.rate /= 2;
  sample.divisor *= 2;
}

uint16_t FitRate(SongSample& sample) {
  double rate = sample.rate;
  sample.octave = 0;
  // Each octave halves the rate: 150000 Hz becomes 37500 Hz with octave 2.
  while (rate > kHighestRate) {
    rate /= 2;
    ++sample.octave;
  }
  return static_cast<uint16_t>(std::clamp(std::lround(rate), 1L, 65535L));
}

uint64_t CardBytes(const std::vector<SongSample>& samples) {
  uint64_t total = 0;
  for (const SongSample& s : samples) total += CardBytesOfSample(s.data.size());
  return total;
}

bool HalveLongest(std::vector<SongSample>& samples) {
  auto longest = std::max_element(samples.begin(), samples.end(), [](const SongSample& a, const SongSample& b) {
    return a.data.size() < b.data.size();
  });
  // Among equally long samples, max_element picks the first. An empty list, or a longest sample of
  // fewer than 2 frames, leaves nothing to halve.
  if (longest == samples.end() || longest->data.size() < 2) return false;
  HalveSample(*longest);
  return true;
}

bool FitCardMemory(std::vector<SongSample>& samples) {
  // Each round halves the sample that is then the longest. The loop ends either when the total
  // fits or when no sample has 2 frames left to halve.
  while (CardBytes(samples) > kCardMemoryBytes)
    if (!HalveLongest(samples)) return false;
  return true;
}

void NoteResampling(const std::vector<SongSample>& samples, Losses& losses) {
  // Counts the samples by divisor. The ordered map gives one loss line per divisor, smallest
  // divisor first.
  std::map<int, long> by_divisor;
  for (const SongSample& s : samples)
    if (s.divisor > 1) ++by_divisor[s.divisor];
  for (const auto& [divisor, count] : by_divisor)
    losses.Add("samples resampled to 1/" + std::to_string(divisor) + " of their rate to fit the card's 1 MB", count);
}

}  // namespace tools
