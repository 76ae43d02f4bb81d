// The UltraSound GF1 driver: every access to the card's ports goes through here.
#include "sound/gf1_driver.h"

#include "platform/interrupts.h"
#include "platform/ports.h"
#include "sound/sample_memory.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

const uint16_t VolumeTable[65] = {
    0,   287, 316, 333, 344, 354, 361, 368, 373, 378, 383, 386, 390, 393, 397, 399, 402, 405, 407, 409, 411, 413,
    415, 417, 419, 421, 422, 424, 425, 427, 428, 430, 431, 432, 433, 435, 436, 437, 438, 439, 440, 441, 442, 443,
    444, 445, 446, 447, 448, 449, 449, 450, 451, 452, 453, 453, 454, 455, 456, 456, 457, 458, 458, 459, 460,
};

const uint16_t OutputRateTable[19] = {
    44100, 41160, 38587, 36317, 34300, 32494, 30870, 29400, 28063, 26843,
    25725, 24696, 23746, 22866, 22050, 21289, 20580, 19916, 19293,
};

namespace {

constexpr uint16_t kMixControl = 0x000;
constexpr uint16_t kIrqStatus = 0x006;
constexpr uint16_t kMidiControl = 0x100;
constexpr uint16_t kVoiceSelect = 0x102;
constexpr uint16_t kRegisterSelect = 0x103;
constexpr uint16_t kData16 = 0x104;
constexpr uint16_t kDataHigh = 0x105;
constexpr uint16_t kDramData = 0x107;

constexpr uint8_t kVoiceControl = 0x00;
constexpr uint8_t kFrequencyControl = 0x01;
constexpr uint8_t kLoopStartHigh = 0x02;
constexpr uint8_t kLoopStartLow = 0x03;
constexpr uint8_t kEndHigh = 0x04;
constexpr uint8_t kEndLow = 0x05;
constexpr uint8_t kCurrentVolume = 0x09;
constexpr uint8_t kCurrentHigh = 0x0A;
constexpr uint8_t kCurrentLow = 0x0B;
constexpr uint8_t kActiveVoicesRegister = 0x0E;
constexpr uint8_t kDmaControl = 0x41;
constexpr uint8_t kTimerControl = 0x45;
constexpr uint8_t kSamplingControl = 0x49;
constexpr uint8_t kReset = 0x4C;
constexpr uint8_t kIrqSource = 0x8F;

// Voice control (register 00h).
constexpr uint8_t kVoiceStop = 0x02;
constexpr uint8_t kVoiceRunLooping = 0x08;  // forward, looping on, 8-bit samples

// Reset (register 4Ch).
constexpr uint8_t kResetHold = 0x00;           // the chip held in reset: no voice sounds
constexpr uint8_t kResetRun = 0x01;            // running
constexpr uint8_t kResetRunWithOutput = 0x07;  // running, DAC output and master IRQ enabled

// Mix control (base + 0), at the end of the reset: the latches enabled with the IRQ control
// register selected, then the latches with line in and line out on.
constexpr uint8_t kMixLatchesSelectIrq = 0x48;
constexpr uint8_t kMixLatchesOutputOn = 0x08;

// MIDI control (base + 100h): a reset, then running again.
constexpr uint8_t kMidiReset = 0x03;
constexpr uint8_t kMidiRun = 0x00;

// Active voices (register 0Eh): the count less one in the low five bits.
constexpr uint8_t kActiveVoicesBits = 0x60;
constexpr uint16_t kActiveVoices = 14;
constexpr uint16_t kFewestVoices = 14;  // the first entry of OutputRateTable
constexpr uint16_t kMostVoices = 32;

constexpr int kDelaysAfterReset = 10;
constexpr uint8_t kLastSilencedVoice = 30;
constexpr int kClearedVoices = 32;

// The sum wraps at 16 bits, since every port is the base plus a fixed offset.
uint16_t Port(uint16_t offset) { return static_cast<uint16_t>(CardBasePort + offset); }

// High register gets byte-address bits 7..22. Example: 12345h gives 0246h here and 8A00h from
// AddressLow, whose top seven bits carry address bits 0..6.
uint16_t AddressHigh(int32_t address) { return static_cast<uint16_t>((static_cast<uint32_t>(address) >> 7) & 0xFFFF); }
uint16_t AddressLow(int32_t address) { return static_cast<uint16_t>((static_cast<uint32_t>(address) << 9) & 0xFFFF); }

void ClearSelectedVoice() {
  SetVoiceAddresses(0, 0, 0);
  SetVoiceVolumeRaw(0);
}

// Runs with the chip held in reset, and stops and zeroes voices 0 through 30 one by one through
// the voice select port.
void SilenceSteps() {
  WriteRegister8(kReset, kResetHold);
  for (uint8_t v = 0; v <= kLastSilencedVoice; ++v) {
    platform::OutPort8(Port(kVoiceSelect), v);
    ClearSelectedVoice();
    WriteVoiceControl(kVoiceStop);
  }
}

}  // namespace

// The register number must be selected before the data port is written, so these pairs must not be
// split by another writer of the card's ports.
void WriteRegister8(uint8_t reg, uint8_t value) {
  platform::OutPort8(Port(kRegisterSelect), reg);
  platform::OutPort8(Port(kDataHigh), value);
}

void WriteRegister16(uint8_t reg, uint16_t value) {
  platform::OutPort8(Port(kRegisterSelect), reg);
  platform::OutPort16(Port(kData16), value);
}

uint8_t ReadRegister8(uint8_t reg) {
  platform::OutPort8(Port(kRegisterSelect), reg);
  return platform::InPort8(Port(kDataHigh));
}

// The value read is discarded; the read only spends time on the card's bus.
void CardDelay() { platform::InPort8(Port(kDramData)); }

void ResetCard(uint16_t base_port) {
  platform::InterruptsDisabled guard;
  // Stored first, because every Port() call below adds its offset to this base.
  CardBasePort = base_port;
  SilenceSteps();
  WriteRegister8(kReset, kResetRunWithOutput);
  // FFh selects voice 31, so the loop clears all 32 voices although it counts from -1.
  for (int i = 0; i < kClearedVoices; ++i) {
    platform::OutPort8(Port(kVoiceSelect), static_cast<uint8_t>((i - 1) & 0xFF));
    ClearSelectedVoice();
  }
  // The chip is held in reset for ten delays, then run, with the same pause around the MIDI reset.
  WriteRegister8(kReset, kResetHold);
  for (int i = 0; i < kDelaysAfterReset; ++i) CardDelay();
  WriteRegister8(kReset, kResetRun);
  platform::OutPort8(Port(kMidiControl), kMidiReset);
  for (int i = 0; i < kDelaysAfterReset; ++i) CardDelay();
  platform::OutPort8(Port(kMidiControl), kMidiRun);
  WriteRegister8(kDmaControl, 0x00);
  WriteRegister8(kTimerControl, 0x00);
  WriteRegister8(kSamplingControl, 0x00);
  SetActiveVoices(kActiveVoices);
  // These status reads are discarded, repeated over two rounds.
  platform::InPort8(Port(kIrqStatus));
  for (int round = 0; round < 2; ++round) {
    ReadRegister8(kDmaControl);
    ReadRegister8(kSamplingControl);
    ReadRegister8(kIrqSource);
  }
  WriteRegister8(kReset, kResetRunWithOutput);
  platform::OutPort8(Port(kMixControl), kMixLatchesSelectIrq);
  platform::OutPort8(Port(kMixControl), kMixLatchesOutputOn);
}

void SilenceCard() {
  platform::InterruptsDisabled guard;
  SilenceSteps();
}

void SelectVoice(uint16_t voice) { platform::OutPort8(Port(kVoiceSelect), static_cast<uint8_t>(voice)); }

// The volume indexes the table unchecked, so it must be 0..64.
void SetVoiceVolume(uint8_t volume) { SetVoiceVolumeRaw(VolumeTable[volume]); }

void SetVoiceFrequency(uint16_t hz) {
  platform::InterruptsDisabled guard;
  // Voice counts outside 14..32 never occur: ResetCard sets 14 and nothing changes it.
  const uint16_t count = ActiveVoiceCount < kFewestVoices
                             ? kFewestVoices
                             : (ActiveVoiceCount > kMostVoices ? kMostVoices : ActiveVoiceCount);
  // Count 14 picks 44100 frames a second, the table's first entry.
  const uint32_t rate = OutputRateTable[count - kFewestVoices];
  // Adding rate before dividing by 2*rate rounds 512*hz/rate to the nearest integer; the register
  // gets twice that, so bit 0 is always clear. Example: 22050 Hz at 44100 gives (22579200 + 44100)
  // / 88200 = 256, written as 512.
  const uint32_t f = (1024u * hz + rate) / (2u * rate);
  WriteRegister16(kFrequencyControl, static_cast<uint16_t>((2u * f) & 0xFFFF));
}

// Acts on whichever voice SelectVoice chose last, and stops it before its addresses change. Only
// the instrument's low byte indexes the 256 slots.
void StartVoice(uint16_t instrument, uint16_t hz, uint8_t volume, uint32_t offset) {
  WriteVoiceControl(kVoiceStop);
  const SampleSlotRecord& slot = SampleSlot[instrument & 0xFF];
  const uint32_t start = static_cast<uint32_t>(slot.start);
  const uint32_t length = static_cast<uint32_t>(slot.length);
  const uint32_t current = start + offset;
  if (slot.loop_mode == 0) {
    // A sample that does not loop gets a loop from six to eight bytes past its end, inside the
    // eleven zero bytes that the upload writes behind each sample. The voice still runs looping
    // but circles over silence.
    SetVoiceAddresses(static_cast<int32_t>(current), static_cast<int32_t>(start + length + 6),
                      static_cast<int32_t>(start + length + 8));
  } else if (slot.loop_mode == 1) {
    const uint32_t loop = start + static_cast<uint32_t>(slot.loop_start);
    SetVoiceAddresses(static_cast<int32_t>(current), static_cast<int32_t>(loop),
                      static_cast<int32_t>(loop + static_cast<uint32_t>(slot.loop_length)));
  }
  SetVoiceFrequency(hz);
  SetVoiceVolume(volume);
  // For any loop mode other than 0 or 1, the voice keeps the addresses it already had.
  WriteVoiceControl(kVoiceRunLooping);
}

void StopVoice() { WriteVoiceControl(kVoiceStop); }

// Both writes and the delay between them happen with interrupts off, so a handler that touches the
// card's ports cannot change the selected register in between.
void WriteVoiceControl(uint8_t value) {
  platform::InterruptsDisabled guard;
  WriteRegister8(kVoiceControl, value);
  CardDelay();
  WriteRegister8(kVoiceControl, value);
}

void SetVoiceVolumeRaw(uint16_t value) {
  platform::InterruptsDisabled guard;
  // The table's largest entry, 460, gives 58880, which still fits in 16 bits.
  const uint16_t v = static_cast<uint16_t>(value * 128);
  WriteRegister16(kCurrentVolume, v);
  CardDelay();
  WriteRegister16(kCurrentVolume, v);
}

void SetVoiceAddresses(int32_t current, int32_t loop_start, int32_t end) {
  platform::InterruptsDisabled guard;
  WriteRegister16(kLoopStartHigh, AddressHigh(loop_start));
  WriteRegister16(kLoopStartLow, AddressLow(loop_start));
  WriteRegister16(kCurrentHigh, AddressHigh(current));
  WriteRegister16(kCurrentLow, AddressLow(current));
  WriteRegister16(kEndHigh, AddressHigh(end));
  WriteRegister16(kEndLow, AddressLow(end));
}

// Also stores the count that SetVoiceFrequency reads for the output rate. Example: 14 gives ((13 &
// 1Fh) | 60h) = 6Dh.
void SetActiveVoices(uint16_t n) {
  ActiveVoiceCount = n;
  WriteRegister8(kActiveVoicesRegister, static_cast<uint8_t>(((n - 1) & 0x1F) | kActiveVoicesBits));
}

}  // namespace vx
