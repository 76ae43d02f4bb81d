// The GF1 synthesizer: ports, registers, sample memory, and the mix of the active voices.
#include "pc/gf1.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pc/gf1_gain.h"

namespace pc {

namespace {

// The output rate for 14..32 active voices.
constexpr uint32_t kOutputRateHz[19] = {44100, 41160, 38587, 36317, 34300, 32494, 30870, 29400, 28063, 26843,
                                        25725, 24696, 23746, 22866, 22050, 21289, 20580, 19916, 19293};

// Frames mixed under one hold of the lock.
constexpr size_t kBlockFrames = 256;

// Register numbers chosen through the register-select port; those below kActiveVoices belong to
// the voice chosen through the voice-select port.
enum VoiceRegister : uint8_t {
  kVoiceControl = 0x00,
  kFrequencyControl = 0x01,
  kLoopStartHigh = 0x02,
  kLoopStartLow = 0x03,
  kEndHigh = 0x04,
  kEndLow = 0x05,
  kRampRate = 0x06,
  kRampStart = 0x07,
  kRampEnd = 0x08,
  kCurrentVolume = 0x09,
  kCurrentHigh = 0x0A,
  kCurrentLow = 0x0B,
  kPan = 0x0C,
  kVolumeControl = 0x0D,
};

enum GlobalRegister : uint8_t {
  kActiveVoices = 0x0E,
  kDmaAddress = 0x42,
  kDramLow = 0x43,
  kDramHigh = 0x44,
  kReset = 0x4C,
};

// Without kRun nothing is mixed at all; without kDacEnable voices still advance but the output is
// zeroed.
enum ResetBits : uint8_t {
  kRun = 0x01,
  kDacEnable = 0x02,
};

// The voice registers read back at their number + 80h (and at their own number).
constexpr uint8_t kReadOffset = 0x80;

// Joins a voice address's high and low register halves into one number for the test view.
uint32_t ViewAddress(Gf1Address a) { return uint32_t{AddressHigh(a)} << 16 | AddressLow(a); }

int16_t Clip(int32_t mixed) {
  // The mix is at 256 times the output's scale; adding 128 before the shift rounds half up: 74624
  // gives (74624 + 128) >> 8 = 292.
  const int32_t v = (mixed + 128) >> 8;
  return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

void ClipAll(const int32_t* mix, int16_t* out, size_t count) {
  size_t i = 0;
#if defined(__SSE2__)
  // The saturating pack is the clamp.
  const __m128i round = _mm_set1_epi32(128);
  // Eight values per step: two loads of four, the same rounding and arithmetic shift as Clip, then
  // a signed-saturating pack to 16 bits; the scalar loop below does the remainder, or everything
  // without SSE2.
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i + 4));
    const __m128i packed =
        _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(a, round), 8), _mm_srai_epi32(_mm_add_epi32(b, round), 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
  }
#endif
  for (; i < count; ++i) out[i] = Clip(mix[i]);
}

}  // namespace

Gf1::Gf1(uint16_t base_port) : base_(base_port), memory_(kGf1MemoryBytes + kGf1MemoryPad, 0) {
  // Gains are computed from each voice's initial volume and pan so mixing starts consistent with
  // the registers.
  for (Gf1Voice& v : voices_) UpdateGain(v);
}

// ---- Ports ----

uint8_t Gf1::In8(uint16_t port) {
  // Every port access holds the mutex that Render takes per block, so a register change never
  // lands in the middle of a mixed block.
  std::lock_guard lock(mutex_);
  // The subtraction is unsigned, so a port below the base wraps to a large offset and falls to the
  // default case.
  switch (static_cast<uint16_t>(port - base_)) {
    case kMixControl: return mix_control_;
    case kIrqStatus: return 0;
    case kVoiceSelect: return voice_select_;
    case kRegisterSelect: return register_select_;
    case kDataLow: return static_cast<uint8_t>(ReadRegister(register_select_));
    case kDataHigh: return static_cast<uint8_t>(ReadRegister(register_select_) >> 8);
    // The address is not advanced by the access; outside sample memory reads give 0 and writes are
    // dropped.
    case kDramData: return dram_address_ < kGf1MemoryBytes ? static_cast<uint8_t>(memory_[dram_address_]) : 0;
    default: return 0;
  }
}

void Gf1::Out8(uint16_t port, uint8_t value) {
  std::lock_guard lock(mutex_);
  switch (static_cast<uint16_t>(port - base_)) {
    case kMixControl: mix_control_ = value; break;
    // Masked to 0..31, so the voice index always stays in range.
    case kVoiceSelect: voice_select_ = value & 0x1F; break;
    case kRegisterSelect: register_select_ = value; break;
    case kDataLow: WriteRegister(register_select_, value, 0x00FF); break;
    case kDataHigh: WriteRegister(register_select_, static_cast<uint16_t>(value << 8), 0xFF00); break;
    case kDramData:
      if (dram_address_ < kGf1MemoryBytes) {
        memory_[dram_address_] = static_cast<int8_t>(value);
        // The counter tells the silence check that sample memory has changed.
        ++memory_generation_;
      }
      break;
    default: break;
  }
}

uint16_t Gf1::In16(uint16_t port) {
  // Only the data-low port takes 16-bit accesses as one; any other port gets the base device's
  // handling.
  if (static_cast<uint16_t>(port - base_) != kDataLow) return PortDevice::In16(port);
  std::lock_guard lock(mutex_);
  return ReadRegister(register_select_);
}

void Gf1::Out16(uint16_t port, uint16_t value) {
  if (static_cast<uint16_t>(port - base_) != kDataLow) {
    PortDevice::Out16(port, value);
    return;
  }
  std::lock_guard lock(mutex_);
  WriteRegister(register_select_, value, 0xFFFF);
}

// ---- Registers ----

bool Gf1::Is16BitRegister(uint8_t reg) {
  // Register numbers at +80h are their readback aliases and share the base register's width.
  switch (reg >= kReadOffset ? reg - kReadOffset : reg) {
    case kFrequencyControl:
    case kLoopStartHigh:
    case kLoopStartLow:
    case kEndHigh:
    case kEndLow:
    case kCurrentVolume:
    case kCurrentHigh:
    case kCurrentLow:
    case kDmaAddress:
    case kDramLow: return true;
    default: return false;
  }
}

uint16_t Gf1::ReadRegister(uint8_t reg) const {
  // 8-bit registers come back in the high byte, so the data-high port reads them and the data-low
  // port reads 0.
  const uint8_t voice_reg = reg >= kReadOffset ? static_cast<uint8_t>(reg - kReadOffset) : reg;
  const Gf1Voice& v = voices_[voice_select_];
  auto byte = [](uint8_t b) { return static_cast<uint16_t>(b << 8); };
  if (voice_reg < kActiveVoices) {
    switch (voice_reg) {
      case kVoiceControl: return byte(v.control);
      case kFrequencyControl: return v.frequency;
      case kLoopStartHigh: return AddressHigh(v.loop_start);
      case kLoopStartLow: return AddressLow(v.loop_start);
      case kEndHigh: return AddressHigh(v.end);
      case kEndLow: return AddressLow(v.end);
      case kRampRate: return byte(v.ramp_rate);
      case kRampStart: return byte(v.ramp_start);
      case kRampEnd: return byte(v.ramp_end);
      case kCurrentVolume: return v.volume;
      case kCurrentHigh: return AddressHigh(v.current);
      case kCurrentLow: return AddressLow(v.current);
      case kPan: return byte(v.pan);
      case kVolumeControl: return byte(v.volume_control);
    }
  }
  // Global registers are matched on the raw number; only the active-voices register also answers
  // at +80h.
  switch (reg) {
    case kActiveVoices:
    case kActiveVoices + kReadOffset: return byte(active_voices_register_);
    case kDramLow: return static_cast<uint16_t>(dram_address_);
    case kDramHigh: return byte(static_cast<uint8_t>(dram_address_ >> 16));
    case kReset: return byte(reset_);
    default: return 0;  // DMA, sampling and IRQ state: nothing pending
  }
}

void Gf1::WriteRegister(uint8_t reg, uint16_t value, uint16_t mask) {
  if (Is16BitRegister(reg)) {
    // Only the written byte changes: a register holding 1234h with ABh written at data-high
    // becomes AB34h.
    const uint16_t merged = static_cast<uint16_t>((ReadRegister(reg) & ~mask) | (value & mask));
    // A 16-bit write to the DMA address register is merged but stored nowhere.
    if (reg < kActiveVoices)
      WriteVoiceRegister(voices_[voice_select_], reg, merged);
    else if (reg == kDramLow)
      dram_address_ = (dram_address_ & 0xFF0000) | merged;
    return;
  }
  // An 8-bit register takes the byte written at the data-high port.
  if (!(mask & 0xFF00)) return;
  const uint8_t byte = static_cast<uint8_t>(value >> 8);
  if (reg < kActiveVoices)
    WriteVoiceRegister(voices_[voice_select_], reg, byte);
  else
    WriteGlobalRegister(reg, byte);
}

void Gf1::WriteVoiceRegister(Gf1Voice& v, uint8_t reg, uint16_t value) {
  switch (reg) {
    case kVoiceControl:
      // A stop takes effect at once, and the voice then reports itself stopped.
      v.control = static_cast<uint8_t>(value & kVoiceStop ? value | kVoiceStopped : value);
      break;
    case kFrequencyControl:
      v.frequency = value;
      UpdateStep(v);
      break;
    case kLoopStartHigh: SetAddressHigh(v.loop_start, value); break;
    case kLoopStartLow: SetAddressLow(v.loop_start, value); break;
    case kEndHigh: SetAddressHigh(v.end, value); break;
    case kEndLow: SetAddressLow(v.end, value); break;
    case kRampRate: v.ramp_rate = static_cast<uint8_t>(value); break;
    case kRampStart: v.ramp_start = static_cast<uint8_t>(value); break;
    case kRampEnd: v.ramp_end = static_cast<uint8_t>(value); break;
    case kCurrentVolume:
      v.volume = value;
      UpdateGain(v);
      break;
    case kCurrentHigh: SetAddressHigh(v.current, value); break;
    case kCurrentLow: SetAddressLow(v.current, value); break;
    case kPan:
      // Pan keeps 4 bits, 0..15.
      v.pan = value & 0x0F;
      UpdateGain(v);
      break;
    case kVolumeControl: v.volume_control = static_cast<uint8_t>(value); break;
    default: break;
  }
}

void Gf1::WriteGlobalRegister(uint8_t reg, uint8_t value) {
  switch (reg) {
    case kActiveVoices:
      active_voices_register_ = value;
      // The low 5 bits plus one give the voice count, never fewer than 14: 0 gives 14, 1Fh gives
      // 32 and the table's last rate; every voice's step is redone because it depends on the rate.
      active_voices_ = std::max(14, (value & 0x1F) + 1);
      output_rate_hz_ = kOutputRateHz[active_voices_ - 14];
      for (Gf1Voice& v : voices_) UpdateStep(v);
      break;
    case kDramHigh: dram_address_ = (dram_address_ & 0xFFFF) | uint32_t{value} << 16; break;
    case kReset:
      // Holding the chip in reset stops every voice.
      if (!(value & kRun))
        for (Gf1Voice& v : voices_) v.control |= kVoiceStopped | kVoiceStop;
      reset_ = value;
      break;
    default: break;  // DMA, timers and sampling: nothing here uses them
  }
}

// The card steps F / 512 bytes per frame of its own rate; the host's frames come at 44100.
void Gf1::UpdateStep(Gf1Voice& v) const {
  // The frequency with its low bit dropped, shifted into the fraction bits less 9 (a division by
  // 512), then rescaled from the card's rate to 44100 host frames; at 14 voices the rate is 44100
  // and the ratio is 1.
  const Gf1Address f = v.frequency >> 1;
  v.step = (f << (kGf1FractionBits - 9)) * output_rate_hz_ / 44100;
}

void Gf1::UpdateGain(Gf1Voice& v) const {
  // Rerun whenever volume or pan is written, so the mix reads ready gains.
  v.gain_left = SideGain(v.volume, PanGainLeft(v.pan));
  v.gain_right = SideGain(v.volume, PanGainRight(v.pan));
}

// ---- Output ----

void Gf1::MixBlock(int32_t* mix, size_t frames) {
  std::memset(mix, 0, frames * 2 * sizeof(int32_t));
  if (!(reset_ & kRun)) return;
  // Only the first active_voices_ voices are mixed; the rest stay untouched.
  for (int i = 0; i < active_voices_; ++i) {
    Gf1Voice& v = voices_[i];
    if (!v.Running()) continue;
    // A finished sample is parked circling over zero bytes for as long as the voice is left
    // on; such a voice, like a voice at volume 0, only needs its position moved on.
    const bool silent = (v.gain_left == 0 && v.gain_right == 0) || LoopIsSilent(v, memory_.data(), memory_generation_);
    // A silent voice is only moved on when AdvanceInsideLoop can do it; otherwise it is mixed as
    // usual.
    if (silent && AdvanceInsideLoop(v, frames)) continue;
    MixVoice(v, memory_.data(), mix, frames);
  }
  if (!(reset_ & kDacEnable)) std::memset(mix, 0, frames * 2 * sizeof(int32_t));
}

void Gf1::Render(int16_t* interleaved, size_t frames) {
  // Blocks of at most 256 frames, the lock held only while mixing and released before clipping, so
  // a port access waits for at most one block.
  int32_t mix[2 * kBlockFrames];
  while (frames > 0) {
    const size_t n = std::min(frames, kBlockFrames);
    {
      std::lock_guard lock(mutex_);
      MixBlock(mix, n);
    }
    ClipAll(mix, interleaved, 2 * n);
    interleaved += 2 * n;
    frames -= n;
  }
}

// ---- Test view ----

Gf1VoiceView Gf1::voice(int number) {
  std::lock_guard lock(mutex_);
  // The number is masked to 0..31 as at the voice-select port.
  const Gf1Voice& v = voices_[number & 0x1F];
  return Gf1VoiceView{
      v.control, v.frequency, v.volume, v.pan, ViewAddress(v.current), ViewAddress(v.loop_start), ViewAddress(v.end)};
}

int8_t Gf1::memory(uint32_t address) {
  std::lock_guard lock(mutex_);
  return address < kGf1MemoryBytes ? memory_[address] : 0;
}

int Gf1::active_voices() {
  std::lock_guard lock(mutex_);
  return active_voices_;
}

uint32_t Gf1::output_rate_hz() {
  std::lock_guard lock(mutex_);
  return output_rate_hz_;
}

uint8_t Gf1::reset_register() {
  std::lock_guard lock(mutex_);
  return reset_;
}

}  // namespace pc
