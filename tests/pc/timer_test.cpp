// The timer interrupt at the player's tempo on the machine's clock, and the system clock
// that keeps its pace through the chained BIOS handler.
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "player/tick_clock.h"

namespace {

int player_interrupts = 0;
void CountingTimerHandler() {
  ++player_interrupts;
  vx::TimerInterruptHandler();
}

TEST(TimerPace, Tempo125Gives50InterruptsAVirtualSecond) {
  pc::Machine m(pc::MachineConfig{});
  m.Run([&] {
    vx::StartSound(0x220);
    // Counted on the way in, so that every interrupt the machine raises is seen.
    platform::SetInterruptVector(platform::kTimerVector, &CountingTimerHandler);
    player_interrupts = 0;
    const uint32_t bios_before = m.bios_timer_ticks();
    const pc::Time start = m.now();
    m.SleepUntil(start + 10 * pc::kUnitsPerSecond, false);
    EXPECT_NEAR(player_interrupts, 500, 1);
    // The system clock still runs at 18.2 ticks a second.
    EXPECT_NEAR(static_cast<double>(m.bios_timer_ticks() - bios_before), 182.0, 1.0);
    vx::SetTempo(255);
    player_interrupts = 0;
    m.SleepUntil(start + 20 * pc::kUnitsPerSecond, false);
    EXPECT_NEAR(player_interrupts, 1020, 1);
    vx::StopSound();
  });
}

TEST(TimerPace, TheInterruptControllerIsAcknowledgedOnEveryTick) {
  pc::Machine m(pc::MachineConfig{});
  m.Run([&] {
    vx::StartSound(0x220);
    m.SleepUntil(m.now() + pc::kUnitsPerSecond, false);
    // An unacknowledged tick would hold back every later one.
    EXPECT_FALSE(m.pic().InService(0));
    EXPECT_GE(m.pic().end_of_interrupt_count(), 49u);
    vx::StopSound();
  });
}

}  // namespace
