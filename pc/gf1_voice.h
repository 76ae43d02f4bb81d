// One GF1 voice: its registers, its playing position, and the mixer that plays it from card
// memory into a block of output frames, across its loop and end points.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

// Card addresses inside the emulation: 20 integer bits and 32 fraction bits. The registers
// show the top 9 of the fraction bits; the rest keep pitches exact at every output rate.
using Gf1Address = int64_t;
constexpr int kGf1FractionBits = 32;
constexpr uint32_t kGf1MemoryBytes = 1 << 20;
// Bytes readable past the end of card memory, so interpolation may look one byte ahead.
constexpr uint32_t kGf1MemoryPad = 16;

// Voice control (register 00h) bits.
enum Gf1VoiceControl : uint8_t {
  kVoiceStopped = 0x01,
  kVoiceStop = 0x02,
  kVoice16Bit = 0x04,
  kVoiceLoop = 0x08,
  kVoiceBidirectional = 0x10,
  kVoiceIrq = 0x20,
  kVoiceDecreasing = 0x40,
};

// The register halves of an address: high = bits 19..7 in 12..0; low = bits 6..0 in 15..9
// and the fraction in 8..0.
uint16_t AddressHigh(Gf1Address a);
uint16_t AddressLow(Gf1Address a);
void SetAddressHigh(Gf1Address& a, uint16_t high);
void SetAddressLow(Gf1Address& a, uint16_t low);

struct Gf1Voice {
  uint8_t control = kVoiceStopped | kVoiceStop;
  uint16_t frequency = 0;  // register 01h: F in bits 15..1
  uint16_t volume = 0;     // register 09h: the 12-bit volume in bits 15..4
  uint8_t pan = 7;
  uint8_t ramp_rate = 0;
  uint8_t ramp_start = 0;
  uint8_t ramp_end = 0;
  uint8_t volume_control = kVoiceStopped | kVoiceStop;
  Gf1Address current = 0;
  Gf1Address loop_start = 0;
  Gf1Address end = 0;

  // Derived from the registers above when they change.
  Gf1Address step = 0;  // advance per frame of the host's 44100 Hz output
  int32_t gain_left = 0;
  int32_t gain_right = 0;

  // Whether the loop held only zero bytes when last looked at: the loop's bounds and the
  // card memory's generation then.
  bool zero_loop = false;
  uint64_t zero_loop_generation = 0;
  Gf1Address zero_loop_start = 0;
  Gf1Address zero_loop_end = 0;

  bool Running() const { return (control & (kVoiceStopped | kVoiceStop)) == 0; }
};

// Adds `frames` stereo frames of a running voice to `mix` (left, right; full scale 1 << 23)
// and moves the voice on; a voice that meets its end without looping stops there.
// `memory` holds kGf1MemoryBytes + kGf1MemoryPad bytes.
void MixVoice(Gf1Voice& voice, const int8_t* memory, int32_t* mix, size_t frames);

// The mixer uses the host CPU's wider vector unit where it has one, to the same output. Tests
// turn that off to check the narrower path too; returns the previous setting.
bool AllowWideMixing(bool allowed);

// Whether every byte the voice can read while inside its loop is zero. `generation` changes
// whenever card memory does; the answer is kept for as long as it and the loop stay the same.
bool LoopIsSilent(Gf1Voice& voice, const int8_t* memory, uint64_t generation);

// For a voice that adds nothing to the mix: when it circles inside its loop, moves it on by
// `frames` frames exactly as MixVoice would and returns true; otherwise leaves it alone.
bool AdvanceInsideLoop(Gf1Voice& voice, size_t frames);

}  // namespace pc
