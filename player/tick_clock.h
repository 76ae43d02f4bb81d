// The timer-driven tick clock: the timer interrupt, tempo and speed, and one player tick.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/interrupts.h"

namespace vx {

extern uint16_t Tempo;
extern uint16_t Speed;
extern uint16_t TickCounter;
extern std::atomic<uint8_t> PlayingFlag;
extern std::atomic<uint8_t> BusyFlag;
// Timer input clocks per interrupt, and those not yet passed on to the previous handler.
extern std::atomic<uint32_t> ClockIncrement;
extern uint32_t ClockAccumulator;
// The timer handler that was installed before StartSound.
extern platform::InterruptHandler SavedTimerVector;

void StartSound(uint16_t base_port);
void StopSound();
void SetTempo(uint16_t tempo);
void SetTimerDivisor(uint16_t divisor);
void TimerInterruptHandler();
void PlayerTick();

}  // namespace vx
