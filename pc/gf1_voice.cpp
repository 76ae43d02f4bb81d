// One GF1 voice and its mixer.
#include "pc/gf1_voice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VX_GF1_WIDE_MIX 1
#endif

#include "pc/gf1_gain.h"

namespace pc {

namespace {

constexpr int kRegisterFractionBits = 9;
constexpr int kHiddenFractionBits = kGf1FractionBits - kRegisterFractionBits;
constexpr Gf1Address kIntegerMask = (Gf1Address{1} << 20) - 1;
// The address counter wraps within card memory.
constexpr Gf1Address kAddressMask = (Gf1Address{1} << (20 + kGf1FractionBits)) - 1;

Gf1Address Integer(Gf1Address a) { return (a >> kGf1FractionBits) & kIntegerMask; }

// One frame: linear interpolation between the byte under the position and the next one, to
// 1/256 of a byte (the output's resolution), then the side gains.
inline void MixFrame(const int8_t* memory, Gf1Address position, int32_t gain_left, int32_t gain_right, int32_t* out) {
  constexpr int kScaleShift = kGainBits - 8;  // mix units: 1 << 8 per output step
  const uint32_t index = static_cast<uint32_t>(position >> kGf1FractionBits);
  const int32_t fraction = static_cast<int32_t>((position >> 16) & 0xFFFF);
  const int32_t s0 = memory[index];
  const int32_t s1 = memory[index + 1];
  const int32_t s = s0 * 256 + (((s1 - s0) * fraction) >> 8);
  out[0] += (s * gain_left) >> kScaleShift;
  out[1] += (s * gain_right) >> kScaleShift;
}

#if defined(__SSE2__)
// Eight frames at a time, to the same values as MixFrame. Every product fits 16 x 16 bits
// once split in two: (s1 - s0) * fraction = d * (fraction - 32768) + (128 * d) * 256, and
// s * gain = s * (gain / 2) + s * (gain - gain / 2); interpolated values fit 16 bits.
size_t MixEights(const int8_t* memory, Gf1Address position, Gf1Address delta, int32_t gain_left, int32_t gain_right,
                 int32_t* mix, size_t frames) {
  constexpr int kScaleShift = kGainBits - 8;
  const int16_t left_a = static_cast<int16_t>(gain_left / 2);
  const int16_t left_b = static_cast<int16_t>(gain_left - gain_left / 2);
  const int16_t right_a = static_cast<int16_t>(gain_right / 2);
  const int16_t right_b = static_cast<int16_t>(gain_right - gain_right / 2);
  const __m128i gains = _mm_setr_epi16(left_a, left_b, right_a, right_b, left_a, left_b, right_a, right_b);
  // The low 32 bits of the eight positions (the fraction's), moved on by eight steps at a time.
  const auto low = static_cast<uint32_t>(position);
  const auto step = static_cast<uint32_t>(delta);
  auto lane = [&](uint32_t k) { return static_cast<int32_t>(low + k * step); };
  __m128i fractions_lo = _mm_setr_epi32(lane(0), lane(1), lane(2), lane(3));
  __m128i fractions_hi = _mm_setr_epi32(lane(4), lane(5), lane(6), lane(7));
  const __m128i fraction_step = _mm_set1_epi32(static_cast<int32_t>(8 * step));
  // (fraction - 32768, 256) in each 32-bit lane.
  const __m128i fraction_bias = _mm_set1_epi32(0x01008000);
  auto add_to = [](int32_t* out, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)), v));
  };
  auto side_gains = [&](__m128i pairs) { return _mm_srai_epi32(_mm_madd_epi16(pairs, gains), kScaleShift); };
  size_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    uint16_t pair[8];
    for (int k = 0; k < 8; ++k) {
      const uint32_t index = static_cast<uint32_t>(position >> kGf1FractionBits);
      std::memcpy(&pair[k], memory + index, 2);  // the byte under the position, then the next
      position += delta;
    }
    __m128i words;
    std::memcpy(&words, pair, sizeof words);
    const __m128i first = _mm_slli_epi16(words, 8);                                       // s0 * 256
    const __m128i d = _mm_sub_epi16(_mm_srai_epi16(words, 8), _mm_srai_epi16(first, 8));  // s1 - s0
    const __m128i d128 = _mm_slli_epi16(d, 7);
    const __m128i f_lo = _mm_xor_si128(_mm_srli_epi32(fractions_lo, 16), fraction_bias);
    const __m128i f_hi = _mm_xor_si128(_mm_srli_epi32(fractions_hi, 16), fraction_bias);
    const __m128i slope_lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(d, d128), f_lo), 8);
    const __m128i slope_hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(d, d128), f_hi), 8);
    const __m128i s_lo = _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(first, first), 16), slope_lo);
    const __m128i s_hi = _mm_add_epi32(_mm_srai_epi32(_mm_unpackhi_epi16(first, first), 16), slope_hi);
    const __m128i s16 = _mm_packs_epi32(s_lo, s_hi);
    const __m128i twice_lo = _mm_unpacklo_epi16(s16, s16);
    const __m128i twice_hi = _mm_unpackhi_epi16(s16, s16);
    int32_t* out = mix + 2 * i;
    add_to(out, side_gains(_mm_unpacklo_epi32(twice_lo, twice_lo)));
    add_to(out + 4, side_gains(_mm_unpackhi_epi32(twice_lo, twice_lo)));
    add_to(out + 8, side_gains(_mm_unpacklo_epi32(twice_hi, twice_hi)));
    add_to(out + 12, side_gains(_mm_unpackhi_epi32(twice_hi, twice_hi)));
    fractions_lo = _mm_add_epi32(fractions_lo, fraction_step);
    fractions_hi = _mm_add_epi32(fractions_hi, fraction_step);
  }
  return i;
}
#endif

#if defined(VX_GF1_WIDE_MIX)
// MixEights twice over in the 256-bit unit: each 128-bit half does what MixEights does, the
// low half for frames 0..7 of sixteen and the high half for frames 8..15.
__attribute__((target("avx2"))) size_t MixSixteens(const int8_t* memory, Gf1Address position, Gf1Address delta,
                                                   int32_t gain_left, int32_t gain_right, int32_t* mix, size_t frames) {
  constexpr int kScaleShift = kGainBits - 8;
  const int16_t left_a = static_cast<int16_t>(gain_left / 2);
  const int16_t left_b = static_cast<int16_t>(gain_left - gain_left / 2);
  const int16_t right_a = static_cast<int16_t>(gain_right / 2);
  const int16_t right_b = static_cast<int16_t>(gain_right - gain_right / 2);
  const __m256i gains = _mm256_setr_epi16(left_a, left_b, right_a, right_b, left_a, left_b, right_a, right_b, left_a,
                                          left_b, right_a, right_b, left_a, left_b, right_a, right_b);
  const auto low = static_cast<uint32_t>(position);
  const auto step = static_cast<uint32_t>(delta);
  int32_t lanes[16];
  for (uint32_t k = 0; k < 16; ++k) lanes[k] = static_cast<int32_t>(low + k * step);
  // The frames each half's lower and upper four lanes hold: 0..3 and 8..11, 4..7 and 12..15.
  __m256i fractions_a =
      _mm256_setr_epi32(lanes[0], lanes[1], lanes[2], lanes[3], lanes[8], lanes[9], lanes[10], lanes[11]);
  __m256i fractions_b =
      _mm256_setr_epi32(lanes[4], lanes[5], lanes[6], lanes[7], lanes[12], lanes[13], lanes[14], lanes[15]);
  const __m256i fraction_step = _mm256_set1_epi32(static_cast<int32_t>(16 * step));
  const __m256i fraction_bias = _mm256_set1_epi32(0x01008000);
  size_t i = 0;
  for (; i + 16 <= frames; i += 16) {
    uint16_t pair[16];
    for (int k = 0; k < 16; ++k) {
      const uint32_t index = static_cast<uint32_t>(position >> kGf1FractionBits);
      std::memcpy(&pair[k], memory + index, 2);
      position += delta;
    }
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pair));
    const __m256i first = _mm256_slli_epi16(words, 8);
    const __m256i d = _mm256_sub_epi16(_mm256_srai_epi16(words, 8), _mm256_srai_epi16(first, 8));
    const __m256i d128 = _mm256_slli_epi16(d, 7);
    const __m256i f_a = _mm256_xor_si256(_mm256_srli_epi32(fractions_a, 16), fraction_bias);
    const __m256i f_b = _mm256_xor_si256(_mm256_srli_epi32(fractions_b, 16), fraction_bias);
    const __m256i slope_a = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(d, d128), f_a), 8);
    const __m256i slope_b = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(d, d128), f_b), 8);
    const __m256i s_a = _mm256_add_epi32(_mm256_srai_epi32(_mm256_unpacklo_epi16(first, first), 16), slope_a);
    const __m256i s_b = _mm256_add_epi32(_mm256_srai_epi32(_mm256_unpackhi_epi16(first, first), 16), slope_b);
    const __m256i s16 = _mm256_packs_epi32(s_a, s_b);
    const __m256i twice_lo = _mm256_unpacklo_epi16(s16, s16);
    const __m256i twice_hi = _mm256_unpackhi_epi16(s16, s16);
    // Frames 0, 1 | 8, 9; 2, 3 | 10, 11; 4, 5 | 12, 13; 6, 7 | 14, 15.
    const __m256i q0 =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi32(twice_lo, twice_lo), gains), kScaleShift);
    const __m256i q1 =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi32(twice_lo, twice_lo), gains), kScaleShift);
    const __m256i q2 =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi32(twice_hi, twice_hi), gains), kScaleShift);
    const __m256i q3 =
        _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi32(twice_hi, twice_hi), gains), kScaleShift);
    const __m256i in_order[4] = {_mm256_permute2x128_si256(q0, q1, 0x20), _mm256_permute2x128_si256(q2, q3, 0x20),
                                 _mm256_permute2x128_si256(q0, q1, 0x31), _mm256_permute2x128_si256(q2, q3, 0x31)};
    int32_t* out = mix + 2 * i;
    for (int k = 0; k < 4; ++k) {
      __m256i* at = reinterpret_cast<__m256i*>(out + 8 * k);
      _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), in_order[k]));
    }
    fractions_a = _mm256_add_epi32(fractions_a, fraction_step);
    fractions_b = _mm256_add_epi32(fractions_b, fraction_step);
  }
  return i;
}

std::atomic<bool> g_wide_allowed{true};

bool WideMix() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported && g_wide_allowed.load(std::memory_order_relaxed);
}
#endif

// The inner loop: no loop or end test, the caller has measured the span.
void MixSpan(const int8_t* memory, Gf1Address position, Gf1Address delta, int32_t gain_left, int32_t gain_right,
             int32_t* mix, size_t frames) {
  size_t i = 0;
#if defined(VX_GF1_WIDE_MIX)
  if (WideMix()) {
    i = MixSixteens(memory, position, delta, gain_left, gain_right, mix, frames);
    position += delta * static_cast<Gf1Address>(i);
  }
#endif
#if defined(__SSE2__)
  const size_t eights = MixEights(memory, position, delta, gain_left, gain_right, mix + 2 * i, frames - i);
  position += delta * static_cast<Gf1Address>(eights);
  i += eights;
#endif
  for (; i < frames; ++i) {
    MixFrame(memory, position, gain_left, gain_right, mix + 2 * i);
    position += delta;
  }
}

// Frames until the position reaches the boundary in its direction (at or past it), for a
// positive step; 0 when it is there already.
size_t FramesToBoundary(const Gf1Voice& v, size_t limit) {
  const Gf1Address distance = (v.control & kVoiceDecreasing) ? v.current - v.loop_start : v.end - v.current;
  if (distance <= 0) return 0;
  const Gf1Address frames = (distance + v.step - 1) / v.step;
  return frames < static_cast<Gf1Address>(limit) ? static_cast<size_t>(frames) : limit;
}

bool AtBoundary(const Gf1Voice& v) {
  return (v.control & kVoiceDecreasing) ? v.current <= v.loop_start : v.current >= v.end;
}

// The voice has met its boundary: loop (forward, backward or back and forth, carrying the
// overshoot) or stop. Returns false when the loop is empty and the voice holds at its start.
bool PassBoundary(Gf1Voice& v) {
  const bool decreasing = (v.control & kVoiceDecreasing) != 0;
  if (!(v.control & kVoiceLoop)) {
    v.control |= kVoiceStopped;
    return true;
  }
  const Gf1Address length = v.end - v.loop_start;
  if (length <= 0) {
    v.current = v.loop_start;
    return false;
  }
  const Gf1Address overshoot = decreasing ? v.loop_start - v.current : v.current - v.end;
  if (v.control & kVoiceBidirectional) {
    const Gf1Address m = overshoot % (2 * length);
    const bool turn = m < length;
    const Gf1Address inside = turn ? m : m - length;
    // Turning at the end runs back from it; turning at the loop start runs on from there.
    const bool now_decreasing = decreasing != turn;
    v.current = now_decreasing ? v.end - inside : v.loop_start + inside;
    v.control = static_cast<uint8_t>(now_decreasing ? v.control | kVoiceDecreasing : v.control & ~kVoiceDecreasing);
  } else {
    const Gf1Address m = overshoot % length;
    v.current = decreasing ? v.end - m : v.loop_start + m;
  }
  return true;
}

}  // namespace

uint16_t AddressHigh(Gf1Address a) { return static_cast<uint16_t>((Integer(a) >> 7) & 0x1FFF); }

uint16_t AddressLow(Gf1Address a) {
  const auto fraction = static_cast<uint32_t>(a & 0xFFFFFFFF) >> kHiddenFractionBits;
  return static_cast<uint16_t>(((Integer(a) & 0x7F) << 9) | fraction);
}

void SetAddressHigh(Gf1Address& a, uint16_t high) {
  const Gf1Address integer = (Integer(a) & 0x7F) | (Gf1Address{high & 0x1FFFu} << 7);
  a = (integer << kGf1FractionBits) | (a & 0xFFFFFFFF);
}

void SetAddressLow(Gf1Address& a, uint16_t low) {
  const Gf1Address integer = (Integer(a) & ~Gf1Address{0x7F}) | (low >> 9);
  a = (integer << kGf1FractionBits) | (Gf1Address{low & 0x1FFu} << kHiddenFractionBits);
}

void MixVoice(Gf1Voice& v, const int8_t* memory, int32_t* mix, size_t frames) {
  const bool audible = v.gain_left != 0 || v.gain_right != 0;
  size_t done = 0;
  // Within one call every span starts inside memory: here, after a pass of the boundary
  // (inside the loop), or after a span that stopped short of the boundary (the last one).
  v.current &= kAddressMask;
  while (done < frames && v.Running()) {
    size_t n = frames - done;
    Gf1Address delta = (v.control & kVoiceDecreasing) ? -v.step : v.step;
    if (AtBoundary(v)) {
      if (PassBoundary(v)) continue;
      delta = 0;  // an empty loop: the voice stays on its loop start
    } else if (v.step > 0) {
      n = FramesToBoundary(v, n);
    }
    if (audible) MixSpan(memory, v.current, delta, v.gain_left, v.gain_right, mix + 2 * done, n);
    v.current += delta * static_cast<Gf1Address>(n);
    done += n;
  }
  // The chip loops or stops in the same step that reaches the boundary, so the position
  // never rests on or past it.
  if (v.Running() && AtBoundary(v)) PassBoundary(v);
  v.current &= kAddressMask;
}

bool LoopIsSilent(Gf1Voice& v, const int8_t* memory, uint64_t generation) {
  if (v.zero_loop_generation != generation || v.zero_loop_start != v.loop_start || v.zero_loop_end != v.end) {
    v.zero_loop_generation = generation;
    v.zero_loop_start = v.loop_start;
    v.zero_loop_end = v.end;
    v.zero_loop = false;
    if (v.end > v.loop_start) {
      // Interpolation reads one byte past the last position, which may sit on the end itself.
      const uint32_t first = static_cast<uint32_t>(Integer(v.loop_start));
      const uint32_t last = static_cast<uint32_t>(Integer(v.end)) + 1;
      v.zero_loop = std::all_of(memory + first, memory + last + 1, [](int8_t b) { return b == 0; });
    }
  }
  return v.zero_loop;
}

bool AdvanceInsideLoop(Gf1Voice& v, size_t frames) {
  if (!v.Running() || !(v.control & kVoiceLoop)) return false;
  v.current &= kAddressMask;
  const Gf1Address length = v.end - v.loop_start;
  if (length <= 0) return false;
  const bool decreasing = (v.control & kVoiceDecreasing) != 0;
  const bool inside =
      decreasing ? v.loop_start < v.current && v.current <= v.end : v.loop_start <= v.current && v.current < v.end;
  if (!inside) return false;
  // Each pass of a boundary carries the overshoot, so the voice's distance into its loop (a
  // back-and-forth loop: into its round trip) only ever grows by the step, modulo the length.
  const Gf1Address moved = v.step * static_cast<Gf1Address>(frames);
  if (!(v.control & kVoiceBidirectional)) {
    if (decreasing)
      v.current = v.end - (v.end - v.current + moved) % length;
    else
      v.current = v.loop_start + (v.current - v.loop_start + moved) % length;
    return true;
  }
  const Gf1Address trip = decreasing ? length + (v.end - v.current) : v.current - v.loop_start;
  const Gf1Address now = (trip + moved) % (2 * length);
  if (now < length) {
    v.current = v.loop_start + now;
    v.control = static_cast<uint8_t>(v.control & ~kVoiceDecreasing);
  } else {
    v.current = v.end - (now - length);
    v.control = static_cast<uint8_t>(v.control | kVoiceDecreasing);
  }
  return true;
}

bool AllowWideMixing(bool allowed) {
#if defined(VX_GF1_WIDE_MIX)
  return g_wide_allowed.exchange(allowed);
#else
  (void)allowed;
  return false;
#endif
}

}  // namespace pc
