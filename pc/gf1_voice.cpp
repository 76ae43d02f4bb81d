// One GF1 voice and its mixer.
#include "pc/gf1_voice.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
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
// Four frames at a time, to the same values as MixFrame. Every product fits 16 x 16 bits
// once split in two: (s1 - s0) * fraction = d * (fraction - 32768) + (128 * d) * 256, and
// s * gain = s * (gain / 2) + s * (gain - gain / 2); interpolated values fit 16 bits.
size_t MixFours(const int8_t* memory, Gf1Address position, Gf1Address delta, int32_t gain_left, int32_t gain_right,
                int32_t* mix, size_t frames) {
  constexpr int kScaleShift = kGainBits - 8;
  const int16_t left_a = static_cast<int16_t>(gain_left / 2);
  const int16_t left_b = static_cast<int16_t>(gain_left - gain_left / 2);
  const int16_t right_a = static_cast<int16_t>(gain_right / 2);
  const int16_t right_b = static_cast<int16_t>(gain_right - gain_right / 2);
  const __m128i gains = _mm_setr_epi16(left_a, left_b, right_a, right_b, left_a, left_b, right_a, right_b);
  // The fraction's low 32 bits of the four positions, moved on by four steps at a time.
  const auto low = static_cast<uint32_t>(position);
  const auto step = static_cast<uint32_t>(delta);
  __m128i fractions = _mm_setr_epi32(static_cast<int32_t>(low), static_cast<int32_t>(low + step),
                                     static_cast<int32_t>(low + 2 * step), static_cast<int32_t>(low + 3 * step));
  const __m128i fraction_step = _mm_set1_epi32(static_cast<int32_t>(4 * step));
  // (fraction - 32768, 256) in each 32-bit lane.
  const __m128i fraction_bias = _mm_set1_epi32(0x01008000);
  size_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    uint16_t pair[4];
    for (int k = 0; k < 4; ++k) {
      const uint32_t index = static_cast<uint32_t>(position >> kGf1FractionBits);
      std::memcpy(&pair[k], memory + index, 2);  // the byte under the position, then the next
      position += delta;
    }
    const __m128i words = _mm_setr_epi16(static_cast<int16_t>(pair[0]), static_cast<int16_t>(pair[1]),
                                         static_cast<int16_t>(pair[2]), static_cast<int16_t>(pair[3]), 0, 0, 0, 0);
    const __m128i first = _mm_slli_epi16(words, 8);                                       // s0 * 256
    const __m128i d = _mm_sub_epi16(_mm_srai_epi16(words, 8), _mm_srai_epi16(first, 8));  // s1 - s0
    const __m128i d_pairs = _mm_unpacklo_epi16(d, _mm_slli_epi16(d, 7));
    const __m128i f_pairs = _mm_xor_si128(_mm_srli_epi32(fractions, 16), fraction_bias);
    const __m128i slope = _mm_srai_epi32(_mm_madd_epi16(d_pairs, f_pairs), 8);
    const __m128i base = _mm_srai_epi32(_mm_unpacklo_epi16(first, first), 16);
    const __m128i s = _mm_add_epi32(base, slope);
    const __m128i s16 = _mm_packs_epi32(s, s);
    const __m128i twice = _mm_unpacklo_epi16(s16, s16);
    const __m128i out01 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi32(twice, twice), gains), kScaleShift);
    const __m128i out23 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi32(twice, twice), gains), kScaleShift);
    int32_t* out = mix + 2 * i;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)), out01));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                     _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + 4)), out23));
    fractions = _mm_add_epi32(fractions, fraction_step);
  }
  return i;
}
#endif

// The inner loop: no loop or end test, the caller has measured the span.
void MixSpan(const int8_t* memory, Gf1Address position, Gf1Address delta, int32_t gain_left, int32_t gain_right,
             int32_t* mix, size_t frames) {
  size_t i = 0;
#if defined(__SSE2__)
  i = MixFours(memory, position, delta, gain_left, gain_right, mix, frames);
  position += delta * static_cast<Gf1Address>(i);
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

}  // namespace pc
