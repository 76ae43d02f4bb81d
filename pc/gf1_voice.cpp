// One GF1 voice and its mixer.
#include "pc/gf1_voice.h"

#include <algorithm>

#include "pc/gf1_gain.h"

namespace pc {

namespace {

constexpr int kRegisterFractionBits = 9;
constexpr int kHiddenFractionBits = kGf1FractionBits - kRegisterFractionBits;
constexpr Gf1Address kIntegerMask = (Gf1Address{1} << 20) - 1;
// The address counter wraps within card memory.
constexpr Gf1Address kAddressMask = (Gf1Address{1} << (20 + kGf1FractionBits)) - 1;

Gf1Address Integer(Gf1Address a) { return (a >> kGf1FractionBits) & kIntegerMask; }

// The inner loop: no loop or end test, the caller has measured the span. Linear
// interpolation between the byte under the position and the next one, to 1/256 of a byte
// (the output's resolution), then the side gains.
void MixSpan(const int8_t* memory, Gf1Address position, Gf1Address delta, int32_t gain_left, int32_t gain_right,
             int32_t* mix, size_t frames) {
  constexpr int kScaleShift = kGainBits - 8;  // mix units: 1 << 8 per output step
  for (size_t i = 0; i < frames; ++i) {
    const uint32_t index = static_cast<uint32_t>(position >> kGf1FractionBits);
    const int32_t fraction = static_cast<int32_t>((position >> 16) & 0xFFFF);
    const int32_t s0 = memory[index];
    const int32_t s1 = memory[index + 1];
    const int32_t s = s0 * 256 + (((s1 - s0) * fraction) >> 8);
    mix[2 * i] += (s * gain_left) >> kScaleShift;
    mix[2 * i + 1] += (s * gain_right) >> kScaleShift;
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

}  // namespace pc
