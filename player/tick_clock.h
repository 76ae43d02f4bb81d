// The timer-driven tick clock: the timer interrupt, tempo and speed, and one player tick.
#pragma once
#include <cstdint>

#include "platform/interrupts.h"
#include "player/player_state.h"

namespace vx {

inline uint16_t& Tempo = Player.Tempo;
inline uint16_t& Speed = Player.Speed;
inline uint16_t& TickCounter = Player.TickCounter;
inline SharedValue<uint8_t>& PlayingFlag = Player.PlayingFlag;
inline SharedValue<uint8_t>& BusyFlag = Player.BusyFlag;
// Timer input clocks per interrupt, and those not yet passed on to the previous handler.
inline SharedValue<uint32_t>& ClockIncrement = Player.ClockIncrement;
inline uint32_t& ClockAccumulator = Player.ClockAccumulator;
// The timer handler that was installed before StartSound.
inline platform::InterruptHandler& SavedTimerVector = Player.SavedTimerVector;

void StartSound(uint16_t base_port);
void StopSound();
void SetTempo(uint16_t tempo);
void SetTimerDivisor(uint16_t divisor);
void TimerInterruptHandler();
void PlayerTick();

}  // namespace vx
