// The timer-driven tick clock: the timer interrupt, tempo and speed, and one player tick.
#include "player/tick_clock.h"

#include "platform/seam_guard.h"

namespace vx {

uint16_t Tempo = 125;
uint16_t Speed = 6;
uint16_t TickCounter = 0;
std::atomic<uint8_t> PlayingFlag{0};
std::atomic<uint8_t> BusyFlag{0};

}  // namespace vx
