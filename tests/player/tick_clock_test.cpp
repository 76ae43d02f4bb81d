// The tick clock: tempo, the timer divisor, the timer interrupt handler and one tick.
#include "player/tick_clock.h"

#include <gtest/gtest.h>

#include "tiny_song.h"

namespace {

using gf1_trace::Out8;

// Counts the interrupts the clock passes on through SavedTimerVector; each test that counts resets
// it first.
int previous_handler_calls = 0;
void CountingPreviousHandler() { ++previous_handler_calls; }

class TickClock : public tiny::PlayerTest {};

TEST_F(TickClock, SetTempoProgramsTheRoundedDivisor) {
  // The expected divisors equal 1193182 divided by two fifths of the kept tempo, rounded to
  // nearest: tempo 125 gives 50 Hz and 23863.6, so 23864. Tempo 32 is raised to 46 before the
  // division.
  const struct {
    uint16_t tempo;
    uint16_t kept;
    uint16_t divisor;
  } cases[] = {{32, 46, 64847}, {46, 46, 64847}, {100, 100, 29830}, {125, 125, 23864}, {255, 255, 11698}};
  for (const auto& c : cases) {
    machine_.ClearPortTrace();
    vx::SetTempo(c.tempo);
    EXPECT_EQ(vx::Tempo, c.kept);
    EXPECT_EQ(vx::ClockIncrement.load(), c.divisor);
    // Channel 0 gets mode byte 36h on port 43h, then the divisor's low and high bytes on port 40h.
    // A divisor of 23864 (5D38h) goes out as 38h, then 5Dh.
    EXPECT_EQ(machine_.port_trace(),
              (std::vector<pc::PortAccess>{Out8(0x43, 0x36), Out8(0x40, static_cast<uint8_t>(c.divisor & 0xFF)),
                                           Out8(0x40, static_cast<uint8_t>(c.divisor >> 8))}))
        << c.tempo;
    EXPECT_EQ(machine_.pit().divisor(), c.divisor);
  }
}

TEST_F(TickClock, ThePreviousHandlerGetsOneCallPer65536InputClocks) {
  vx::SavedTimerVector = &CountingPreviousHandler;
  vx::SetTempo(125);
  // Zeroing the accumulator makes the pattern of passed-on calls depend on the increment alone.
  vx::ClockAccumulator = 0;
  previous_handler_calls = 0;
  std::vector<int> passed_on;
  // Each call adds 23864. A call that carries past 65536 goes to the previous handler. Call 3
  // reaches 71592 and leaves 6056; call 6 reaches 6056 + 3 × 23864 = 77648; and so on.
  for (int i = 1; i <= 22; ++i) {
    machine_.ClearPortTrace();
    const int before = previous_handler_calls;
    vx::TimerInterruptHandler();
    if (previous_handler_calls != before) {
      passed_on.push_back(i);
      // A passed-on interrupt leaves the acknowledgement to the previous handler. A kept one
      // writes end of interrupt 20h to port 20h itself.
      EXPECT_TRUE(machine_.port_trace().empty()) << i;
    } else {
      EXPECT_EQ(machine_.port_trace(), std::vector<pc::PortAccess>{Out8(0x20, 0x20)}) << i;
    }
  }
  EXPECT_EQ(passed_on, (std::vector<int>{3, 6, 9, 11, 14, 17, 20, 22}));
}

// With no tempo set on the fresh player, the handler keeps none of the three interrupts.
TEST_F(TickClock, BeforeTheFirstTempoEveryInterruptIsPassedOn) {
  vx::SavedTimerVector = &CountingPreviousHandler;
  previous_handler_calls = 0;
  for (int i = 0; i < 3; ++i) vx::TimerInterruptHandler();
  EXPECT_EQ(previous_handler_calls, 3);
}

TEST_F(TickClock, StartSoundTakesTheTimerAndStopSoundGivesItBack) {
  const platform::InterruptHandler bios = platform::GetInterruptVector(platform::kTimerVector);
  static const uint8_t rows[1] = {0};
  // A non-null cursor shows that StartSound clears it.
  vx::RowCursor = rows;
  vx::StartSound(0x220);
  EXPECT_EQ(platform::GetInterruptVector(platform::kTimerVector), &vx::TimerInterruptHandler);
  EXPECT_EQ(vx::SavedTimerVector, bios);
  EXPECT_EQ(vx::RowCursor, nullptr);
  EXPECT_EQ(vx::PlayingFlag.load(), 0);
  // StartSound leaves the tempo-125 divisor in the timer, with playing still off.
  EXPECT_EQ(machine_.pit().divisor(), 23864u);
  machine_.ClearPortTrace();
  vx::StopSound();
  EXPECT_EQ(platform::GetInterruptVector(platform::kTimerVector), bios);
  EXPECT_EQ(machine_.pit().divisor(), 65536u);
  const auto& trace = machine_.port_trace();
  ASSERT_GE(trace.size(), 5u);
  // StopSound first writes 4Ch to port 323h and 0 to port 325h (base 220h plus 103h and 105h). Its
  // last writes program divisor 0, which the timer counts as 65536.
  EXPECT_EQ(trace[0], Out8(0x323, 0x4C));
  EXPECT_EQ(trace[1], Out8(0x325, 0x00));
  EXPECT_EQ(std::vector<pc::PortAccess>(trace.end() - 3, trace.end()),
            (std::vector<pc::PortAccess>{Out8(0x43, 0x36), Out8(0x40, 0), Out8(0x40, 0)}));
}

TEST_F(TickClock, ARowLastsSpeedTicks) {
  song.SetPattern(0, tiny::NumberedRows());
  song.Order({0});
  // Twelve ticks at speed 6 leave Row at 2, and at speed 3 at 4. Speed 0 reads a row on every
  // tick, as speed 1 does.
  const struct {
    uint16_t speed;
    int ticks;
    uint16_t rows;
  } cases[] = {{6, 12, 2}, {3, 12, 4}, {1, 5, 5}, {0, 5, 5}};
  for (const auto& c : cases) {
    vx::Speed = c.speed;
    vx::TickCounter = 0;
    Start();
    for (int i = 0; i < c.ticks; ++i) vx::PlayerTick();
    EXPECT_EQ(vx::Row, c.rows) << "speed " << c.speed;
  }
}

// Notes the busy flag at every voice selection.
class BusyWatch : public pc::PortDevice {
 public:
  uint8_t In8(uint16_t) override { return 0xFF; }
  // Records the busy flag at each write to the mapped port; reads of it answer FFh.
  void Out8(uint16_t, uint8_t) override { seen.push_back(vx::BusyFlag.load()); }
  std::vector<int> seen;
};

TEST_F(TickClock, TheBusyFlagBracketsTheWorkOfEveryTick) {
  song.SetPattern(0, tiny::Pattern({tiny::Row({tiny::NoteCommand(0, 49, 1, 10, 0x10)})}));
  song.Order({0});
  song.Instrument(1, 8363, 20);
  vx::Speed = 2;
  vx::TickCounter = 1;
  Start();
  BusyWatch watch;
  // Port 322h (base 220h plus 102h) goes to the watch, so each voice selection is seen with the
  // flag of that moment.
  machine_.bus().Map(0x322, 0x322, &watch);
  vx::PlayerTick();  // the row tick
  EXPECT_EQ(vx::BusyFlag.load(), 0);
  vx::PlayerTick();  // an effects tick: the volume slide
  EXPECT_EQ(vx::BusyFlag.load(), 0);
  machine_.bus().Unmap(0x322, 0x322);
  // Both selections came while the flag was 1, and the flag was back to 0 after each tick.
  EXPECT_EQ(watch.seen, (std::vector<int>{1, 1}));
}

TEST_F(TickClock, WithoutPlayingTheTickCounterStands) {
  // With no song started, PlayerTick neither counts the tick nor raises the busy flag.
  vx::TickCounter = 2;
  vx::PlayerTick();
  EXPECT_EQ(vx::TickCounter, 2);
  EXPECT_EQ(vx::BusyFlag.load(), 0);
}

}  // namespace
