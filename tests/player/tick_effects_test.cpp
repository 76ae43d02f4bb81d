// The per-tick effects between rows.
#include "player/tick_effects.h"

#include <gtest/gtest.h>

#include "tiny_song.h"

namespace {

using Strings = std::vector<std::string>;
using tiny::Command;
using tiny::Freq;
using tiny::Has;
using tiny::Note;
using tiny::NoteCommand;
using tiny::Pattern;
using tiny::Row;
using tiny::Running;
using tiny::Stop;
using tiny::Vol;

// At this rate every period a test meets gives a frequency register value of its own.
constexpr uint16_t kRate = 20000;
// The frequency the card should get for a period at a sample rate. Period 428 plays at the rate
// itself, and 856 at half of it: 20000 × 428 / 856 = 10000.
uint32_t HzOf(uint32_t period, uint32_t rate = kRate) { return rate * 428 / period; }

class TickEffects : public tiny::PlayerTest {
 protected:
  // Instrument 1 plays at kRate with default volume 40, which the note and retrigger expectations
  // use.
  void SetUp() override { song.Instrument(1, kRate, 40); }
  vx::ChannelState& S(int c = 0) { return vx::Channels[c]; }
};

TEST_F(TickEffects, SlideUpStopsAtItsLimitOnTheTickItPassesIt) {
  S().rate = 1000;
  S().period = 40;
  S().slide_step = -4;
  S().slide_limit = 28;
  S().effect_flags = vx::EffectSlide;
  // The step -4 lowers the period by 4 a tick: 36, 32, then 28, which meets the limit without
  // passing it. The fourth tick goes to 24, is held at 28 and clears the flags, so a fifth tick
  // sends nothing.
  const uint32_t sent[] = {36, 32, 28, 28};
  for (uint32_t period : sent) {
    vx::RunTickEffects();
    EXPECT_EQ(Ops(), (Strings{Freq(0, HzOf(period, 1000))})) << period;
  }
  EXPECT_EQ(S().effect_flags, 0);
  vx::RunTickEffects();
  EXPECT_EQ(Ops(), Strings{});
}

TEST_F(TickEffects, SlideToAHigherNoteEndsExactlyOnTheTarget) {
  song.SetPattern(0, Pattern({Row({Note(0, 49, 1)}), Row({NoteCommand(0, 37, 0, 3, 200)})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  vx::DecodeRow();
  // Drains the row ticks' voice operations so that only the effects ticks are compared.
  Ops();
  // Note 49 gives period 428, and the second row slides toward note 37's period 856 by 200 a tick:
  // 628, 828, then 856 rather than 1028, which ends the slide.
  vx::RunTickEffects();
  EXPECT_EQ(S().period, 628);
  vx::RunTickEffects();
  EXPECT_EQ(S().period, 828);
  vx::RunTickEffects();
  EXPECT_EQ(S().period, 856);
  EXPECT_EQ(Ops(), (Strings{Freq(0, HzOf(628)), Freq(0, HzOf(828)), Freq(0, HzOf(856))}));
  EXPECT_EQ(S().effect_flags, 0);
}

TEST_F(TickEffects, VolumeSlideStaysWithin0And64) {
  // Each tick sends the volume, even with step 0. Here 60 + 8 is held at 64 on both ticks, and 5 -
  // 8 at 0.
  const struct {
    int8_t from, step;
    int8_t after;
  } cases[] = {{60, 8, 64}, {5, -8, 0}, {30, 0, 30}};
  for (const auto& c : cases) {
    S().volume = c.from;
    S().volume_step = c.step;
    S().effect_flags = vx::EffectVolumeSlide;
    vx::RunTickEffects();
    vx::RunTickEffects();
    EXPECT_EQ(S().volume, c.after);
    EXPECT_EQ(Ops(), (Strings{Vol(0, c.after), Vol(0, c.after)})) << int{c.from} << " " << int{c.step};
  }
}

// The effects ticks, counted from 1, on which the voice operation `op` happens.
std::vector<int> TicksWith(const std::vector<Strings>& ticks, const std::string& op) {
  std::vector<int> at;
  for (size_t i = 1; i < ticks.size(); ++i)
    if (Has(ticks[i], op)) at.push_back(static_cast<int>(i));
  return at;
}

TEST_F(TickEffects, CutFiresOnItsTickUnlessTheRowEndsFirst) {
  for (int speed : {6, 3}) {
    song.SetPattern(0, Pattern({Row({NoteCommand(0, 49, 1, 14, 0xC3)})}));
    song.Order({0});
    Start();
    auto ticks = Ticks(speed - 1);
    // Parameter C3h cuts on effects tick 3. At speed 3 only effects ticks 1 and 2 come before the
    // next row, so the cut never happens.
    const std::vector<int> expected = speed == 6 ? std::vector<int>{3} : std::vector<int>{};
    EXPECT_EQ(TicksWith(ticks, Stop(0)), expected) << "speed " << speed;
  }
}

TEST_F(TickEffects, RetriggerRestartsEveryEventTicks) {
  song.SetPattern(0, Pattern({Row({NoteCommand(0, 49, 1, 14, 0x92)})}));
  song.Order({0});
  Start();
  auto ticks = Ticks(5);
  // Parameter 92h restarts every 2 ticks, so on ticks 2 and 4 of five. A restart stops the voice,
  // sets its sample addresses, the frequency and the instrument volume 40, then runs it.
  EXPECT_EQ(TicksWith(ticks, Running(0)), (std::vector<int>{2, 4}));
  EXPECT_EQ(ticks[2], (Strings{Stop(0), "v0 addr=1000,1906,1908", Freq(0, HzOf(428)), Vol(0, 40), Running(0)}));
}

TEST_F(TickEffects, DelayedStartPlaysTheRowsNoteOnItsTick) {
  song.Instrument(2, 8363, 30);
  // The entry is channel 0, note 61, instrument 2, volume 12, command 14 with D2h. The note starts
  // on effects tick 2, with the row's volume 12 in place of the instrument's 30.
  song.SetPattern(0, Pattern({Row({{0, 61, 2, 12, 14, 0xD2}})}));
  song.Order({0});
  Start();
  auto ticks = Ticks(5);
  EXPECT_EQ(ticks[0], Strings{});
  EXPECT_EQ(ticks[1], Strings{});
  // Note 61 is an octave above 49, so its period is 214, half of 428.
  EXPECT_EQ(ticks[2], (Strings{Stop(0), "v0 addr=2000,2906,2908", Freq(0, 8363 * 428 / 214), Vol(0, 12), Running(0)}));
  EXPECT_EQ(ticks[3], Strings{});
  // From its start on, the channel holds what the row named.
  EXPECT_EQ(S().note, 61);
  EXPECT_EQ(S().period, 214);
  EXPECT_EQ(S().instrument, 2);
  EXPECT_EQ(S().volume, 12);
}

TEST_F(TickEffects, AZeroVibratoParameterAndCommand6KeepTheVibrato) {
  // Speed 4, depth 7: the offset is half the table value. The position runs on from row to row.
  song.SetPattern(
      0, Pattern({Row({NoteCommand(0, 49, 1, 4, 0x47)}), Row({Command(0, 4, 0x00)}), Row({Command(0, 6, 0x20)})}));
  song.Order({0});
  Start();
  Ticks(5);  // positions 0, 4, 8, 12, 16
  // The second row's parameter 0 keeps speed 4 and depth 7. Halving truncates toward zero: table
  // value 7 gives +3 and -5 gives -2.
  const auto continued = Ticks(5);
  EXPECT_EQ(continued[1], (Strings{Freq(0, HzOf(428 + 3))}));  // position 20: table value 7
  EXPECT_EQ(S().vibrato_x, 4);
  EXPECT_EQ(S().vibrato_y, 7);
  // Command 6 goes on with the vibrato and slides the volume up by 2 from 40. Its volume goes out
  // before the frequency.
  const auto with_volume = Ticks(1);
  EXPECT_EQ(with_volume[1], (Strings{Vol(0, 42), Freq(0, HzOf(428 - 2))}));  // position 40: -5
}

TEST_F(TickEffects, Command5KeepsTheSlideToNoteWithItsOwnVolumeStep) {
  song.SetPattern(0, Pattern({Row({Note(0, 49, 1)}), Row({NoteCommand(0, 37, 0, 3, 10)}), Row({Command(0, 5, 0x20)}),
                              Row({Command(0, 5, 0x03)})}));
  song.Order({0});
  Start();
  Ticks(5);
  // Command 3 with parameter 10 moves 428 by 10 per effects tick toward 856.
  Ticks(5);  // the slide towards period 856: 438 .. 478
  const auto up = Ticks(5);
  // Command 5 goes on with the slide (478 + 10 = 488) and raises the volume by x = 2. Here the
  // frequency goes out before the volume.
  EXPECT_EQ(up[1], (Strings{Freq(0, HzOf(488)), Vol(0, 42)}));  // x: the volume goes up
  EXPECT_EQ(S().slide_limit, 856);
  const auto down = Ticks(1);
  // Four more ticks took the period to 528 and the volume to 50, so y = 3 gives 47 and the slide
  // gives 538.
  EXPECT_EQ(down[1], (Strings{Freq(0, HzOf(538)), Vol(0, 47)}));  // y: it goes down
}

TEST_F(TickEffects, VibratoShiftsThePeriodByTheScaledSine) {
  EXPECT_EQ(vx::VibratoTable[16], 7);
  EXPECT_EQ(vx::VibratoTable[48], -7);
  EXPECT_EQ(vx::VibratoTable[2], 1);
  // Around period 500 at rate 65535 each period step moves the register by more than 1.
  const struct {
    uint8_t position;
    uint8_t depth;
    uint32_t period;
  } cases[] = {{16, 15, 507}, {48, 15, 493}, {16, 0, 500}, {8, 7, 502}, {0, 15, 500}};
  for (const auto& c : cases) {
    S().rate = 65535;
    S().period = 500;
    S().vibrato_position = c.position;
    S().vibrato_y = c.depth;
    S().vibrato_x = 3;
    S().effect_flags = vx::EffectVibrato;
    // The shifted period goes only to the card: the stored period stays 500 and the position moves
    // on by speed 3.
    vx::RunTickEffects();
    EXPECT_EQ(Ops(), (Strings{Freq(0, HzOf(c.period, 65535))})) << int{c.position} << " " << int{c.depth};
    EXPECT_EQ(S().period, 500);
    EXPECT_EQ(S().vibrato_position, (c.position + 3) % 64);
  }
}

TEST_F(TickEffects, VibratoStaysWithinThePeriodBounds) {
  S().rate = 1000;
  S().vibrato_position = 48;
  S().vibrato_y = 15;
  S().vibrato_x = 40;
  S().period = 30;
  S().effect_flags = vx::EffectVibrato;
  // Period 30 shifted by -7 gives 23, which is held at the lower bound 28. The position wraps to
  // (48 + 40) % 64 = 24.
  vx::RunTickEffects();
  EXPECT_EQ(Ops(), (Strings{Freq(0, HzOf(28, 1000))}));
  EXPECT_EQ(S().vibrato_position, (48 + 40) % 64);
  // Below period 0 the sum wraps to a large unsigned period, which the upper bound catches.
  S().rate = kRate;
  S().period = 0;
  // Resetting the position to 48 makes the shift -7 again.
  S().vibrato_position = 48;
  vx::RunTickEffects();
  EXPECT_EQ(Ops(), (Strings{Freq(0, HzOf(6848))}));
}

TEST_F(TickEffects, ArpeggioCyclesFromWhereItStood) {
  S().rate = kRate;
  S().arpeggio_periods[0] = 428;
  S().arpeggio_periods[1] = 339;
  S().arpeggio_periods[2] = 285;
  S().arpeggio_index = 1;
  S().effect_flags = vx::EffectArpeggio;
  // Each tick moves the index on before using it. From index 1 the periods run 285, 428, 339, 285,
  // and each becomes the channel's stored period.
  for (uint32_t period : {285u, 428u, 339u, 285u}) {
    vx::RunTickEffects();
    EXPECT_EQ(Ops(), (Strings{Freq(0, HzOf(period))}));
    EXPECT_EQ(S().period, period);
  }
}

TEST_F(TickEffects, OnlyChannelsWithEffectsAreSelected) {
  S(2).effect_flags = vx::EffectVolumeSlide;
  S(2).volume = 10;
  S(2).volume_step = 1;
  S(5).effect_flags = vx::EffectVolumeSlide;
  S(5).volume = 10;
  // Channel 5 lies past ChannelBound 4 and is left out although flagged. The unflagged channels
  // send nothing.
  vx::ChannelBound = 4;
  vx::RunTickEffects();
  EXPECT_EQ(Ops(), (Strings{Vol(2, 11)}));
}

TEST_F(TickEffects, ARetriggerUsesThePeriodAfterThisTicksSlide) {
  S().rate = kRate;
  S().instrument = 1;
  S().volume = 40;
  S().period = 400;
  S().slide_step = 10;
  S().slide_limit = 6848;
  S().event_kind = vx::EventRetrigger;
  S().event_tick = 1;
  S().effect_flags = vx::EffectSlide | vx::EffectTimedEvent;
  // Install puts instrument 1 in the table for the retrigger to load.
  song.Install();
  // The slide runs first in the tick. So 400 + 10 = 410 goes out, and the retrigger then restarts
  // the voice at 410.
  vx::RunTickEffects();
  EXPECT_EQ(Ops(), (Strings{Freq(0, HzOf(410)), Stop(0), "v0 addr=1000,1906,1908", Freq(0, HzOf(410)), Vol(0, 40),
                            Running(0)}));
}

}  // namespace
