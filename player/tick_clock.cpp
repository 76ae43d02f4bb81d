// The timer-driven tick clock: the timer interrupt, tempo and speed, and one player tick.
#include "player/tick_clock.h"

#include "platform/ports.h"
#include "player/row_decoder.h"
#include "player/tick_effects.h"
#include "sound/gf1_driver.h"

// Last, so that nothing below reaches past the platform seam.
#include "platform/seam_guard.h"

namespace vx {

namespace {

constexpr uint32_t kTimerInputHz = 1193180;
constexpr uint16_t kSlowestTempo = 46;
constexpr uint32_t kStandardRate = 65536;  // input clocks per system clock tick

constexpr uint16_t kTimerCommand = 0x43;
constexpr uint16_t kTimerCounter0 = 0x40;
constexpr uint16_t kInterruptController = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

}  // namespace

void StartSound(uint16_t base_port) {
  ResetCard(base_port);
  RowCursor = nullptr;
  RowEnd = nullptr;
  SavedTimerVector = platform::GetInterruptVector(platform::kTimerVector);
  platform::SetInterruptVector(platform::kTimerVector, &TimerInterruptHandler);
  SetTempo(125);
}

void StopSound() {
  SilenceCard();
  SetTimerDivisor(0);
  platform::SetInterruptVector(platform::kTimerVector, SavedTimerVector);
}

void SetTempo(uint16_t tempo) {
  if (tempo < kSlowestTempo) tempo = kSlowestTempo;
  Tempo = tempo;
  // Input clocks per tick at tempo / 2.5 ticks a second, halves rounded up.
  const uint32_t divisor = (kTimerInputHz * 5 + tempo) / (2u * tempo);
  SetTimerDivisor(static_cast<uint16_t>(divisor));
  ClockIncrement.store(divisor);
}

void SetTimerDivisor(uint16_t divisor) {
  platform::OutPort8(kTimerCommand, 0x36);  // counter 0, low byte then high byte, mode 3
  platform::OutPort8(kTimerCounter0, static_cast<uint8_t>(divisor & 0xFF));
  platform::OutPort8(kTimerCounter0, static_cast<uint8_t>(divisor >> 8));
}

void TimerInterruptHandler() {
  PlayerTick();
  ClockAccumulator += ClockIncrement.load();
  // The system clock keeps its pace: the previous handler gets one call per 65536 input
  // clocks and acknowledges the controller itself.
  if (ClockAccumulator >= kStandardRate)
    platform::CallInterruptHandler(SavedTimerVector);
  else
    platform::OutPort8(kInterruptController, kEndOfInterrupt);
  ClockAccumulator %= kStandardRate;
}

void PlayerTick() {
  BusyFlag.store(1);
  if (PlayingFlag.load() == 1) {
    ++TickCounter;
    if (TickCounter >= Speed) {
      TickCounter = 0;
      DecodeRow();
    } else {
      RunTickEffects();
    }
  }
  BusyFlag.store(0);
}

}  // namespace vx
