// The row decoder: entries, row commands and the move through the order list.
#include "player/row_decoder.h"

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
using tiny::Volume;

// Copies the three arpeggio periods into a vector so that EXPECT_EQ can compare and print them.
std::vector<uint16_t> Periods(const uint16_t (&p)[3]) { return {p[0], p[1], p[2]}; }

class RowDecoder : public tiny::PlayerTest {
 protected:
  // Instrument 1 plays at 10000 with volume 40 and instrument 2 at 8363 with volume 64; the Freq
  // and Vol values expected below come from these.
  void SetUp() override {
    song.Instrument(1, 10000, 40);
    song.Instrument(2, 8363, 64);
  }
};

// Note 49 has period 428, the period at which FrequencyOf returns the rate unchanged; note 61 has
// period 214, so 10000 × 428 / 214 = 20000. A note start sends stop, addresses, frequency, volume
// and running, in that order.
TEST_F(RowDecoder, ANoteStartsTheVoiceAtTheInstrumentsRateAndVolume) {
  song.SetPattern(0, Pattern({Row({Note(3, 49, 1)}), Row({Note(3, 61, 1)})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  EXPECT_EQ(Ops(), (Strings{Stop(3), "v3 addr=1000,1906,1908", Freq(3, 10000), Vol(3, 40), Running(3)}));
  EXPECT_EQ(vx::FrequencyOf(10000, 428), 10000);
  vx::DecodeRow();
  EXPECT_TRUE(Has(Ops(), Freq(3, 20000)));
  EXPECT_EQ(vx::FrequencyOf(10000, 214), 20000);
  const vx::ChannelState& s = vx::Channels[3];
  EXPECT_EQ(s.note, 61);
  EXPECT_EQ(s.period, 214);
  EXPECT_EQ(s.instrument, 1);
  EXPECT_EQ(s.rate, 10000u);
  EXPECT_EQ(s.volume, 40);
  EXPECT_EQ(vx::Row, 2);
}

// An empty row, an entry with note and instrument 0, and an entry naming only its channel all
// leave the voice alone while Row still advances.
TEST_F(RowDecoder, EntriesThatNameNothingChangeNothing) {
  song.SetPattern(0, Pattern({Row({Note(0, 49, 1)}), Row({}), Row({Note(0, 0, 0)}), Row({{0}})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  Ops();
  for (int row = 1; row <= 3; ++row) {
    vx::DecodeRow();
    EXPECT_EQ(Ops(), Strings{}) << "row " << row;
    EXPECT_EQ(vx::Row, row + 1);
  }
  EXPECT_EQ(vx::Channels[0].volume, 40);
  EXPECT_EQ(vx::Channels[0].period, 428);
}

// Naming the channel's own instrument without a note sends only its default volume 40, undoing the
// volume 10 of the row before.
TEST_F(RowDecoder, TheSameInstrumentWithoutANoteOnlyResetsTheVolume) {
  song.SetPattern(0,
                  Pattern({Row({Note(0, 49, 1)}), Row({Volume(0, 10)}), Row({Note(0, 0, 1)}), Row({Note(0, 0, 2)})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  Ops();
  vx::DecodeRow();
  EXPECT_EQ(Ops(), (Strings{Vol(0, 10)}));
  vx::DecodeRow();
  EXPECT_EQ(Ops(), (Strings{Vol(0, 40)}));
  // Another instrument without a note restarts the channel's note with it.
  vx::DecodeRow();
  EXPECT_EQ(Ops(), (Strings{Stop(0), "v0 addr=2000,2906,2908", Freq(0, 8363), Vol(0, 64), Running(0)}));
  EXPECT_EQ(vx::Channels[0].instrument, 2);
  EXPECT_EQ(vx::Channels[0].rate, 8363u);
}

// The break parameter is the row number itself (22 gives row 22), and values above 63 count as 63;
// the volume read from tiny::NumberedRows then confirms the row.
TEST_F(RowDecoder, PatternBreakGoesToTheRowOfTheNextPattern) {
  const struct {
    int parameter;
    uint16_t row;
  } cases[] = {{80, 63}, {22, 22}, {0, 0}};
  for (const auto& c : cases) {
    song.SetPattern(0, Pattern({Row({Command(0, 13, c.parameter)})}));
    song.SetPattern(1, tiny::NumberedRows());
    song.Order({0, 1});
    Start();
    vx::DecodeRow();
    EXPECT_EQ(vx::Position, 1) << c.parameter;
    EXPECT_EQ(vx::Row, c.row) << c.parameter;
    vx::DecodeRow();
    EXPECT_EQ(vx::Channels[0].volume, c.row) << c.parameter;
  }
}

// With a jump to position 2 and a break to row 5 in the same row, the jump sets the position and
// the row is 0, not 5.
TEST_F(RowDecoder, JumpAndBreakInOneRowContinuesAtRowZeroOfTheTarget) {
  song.SetPattern(0, Pattern({Row({Command(0, 11, 2), Command(1, 13, 5)})}));
  song.SetPattern(1, Pattern({}));
  song.SetPattern(2, tiny::NumberedRows());
  song.Order({0, 1, 2});
  Start();
  vx::DecodeRow();
  EXPECT_EQ(vx::Position, 2);
  EXPECT_EQ(vx::Row, 0);
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].volume, 0);
  EXPECT_EQ(vx::Row, 1);
}

// Target 5 lies past the three-entry order list and target 2 names pattern 7, which has no rows;
// both send the play back to position 0, row 0.
TEST_F(RowDecoder, AJumpToAnEndMarkerOrAPatternWithoutRowsStartsOver) {
  for (int target : {5, 2}) {
    song.SetPattern(0, tiny::NumberedRows());
    song.SetPattern(1, Pattern({Row({Command(0, 11, target)})}));
    song.Order({0, 1, 7});  // pattern 7 has no rows
    Start(1, 0);
    vx::DecodeRow();
    EXPECT_EQ(vx::Position, 0) << target;
    EXPECT_EQ(vx::Row, 0) << target;
    vx::DecodeRow();
    EXPECT_EQ(vx::Channels[0].volume, 0) << target;
  }
}

// Pattern 0 has no entries, yet each of its 64 rows is decoded before position 1 begins.
TEST_F(RowDecoder, AfterRow63ThePlayMovesToTheNextPosition) {
  song.SetPattern(0, Pattern({}));
  song.SetPattern(1, tiny::NumberedRows());
  song.Order({0, 1});
  Start();
  for (int i = 0; i < 64; ++i) vx::DecodeRow();
  EXPECT_EQ(vx::Position, 1);
  EXPECT_EQ(vx::Row, 0);
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].volume, 0);
}

// Command 15 sets Speed for parameters below 32; a parameter of 32 goes to Tempo instead and
// leaves Speed at 31.
TEST_F(RowDecoder, SpeedBelow32AndTempoFrom32) {
  song.SetPattern(0, Pattern({Row({Command(0, 15, 31)}), Row({Command(0, 15, 32)}), Row({Command(0, 15, 0)})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  EXPECT_EQ(vx::Speed, 31);
  EXPECT_EQ(vx::Tempo, 125);
  vx::DecodeRow();
  EXPECT_EQ(vx::Speed, 31);
  EXPECT_EQ(vx::Tempo, 46);
  // Divisor 64847 gives about 18.4 interrupts a second, two fifths of tempo 46, the same ratio
  // that gives 50 a second at tempo 125.
  EXPECT_EQ(machine_.pit().divisor(), 64847u);
  vx::DecodeRow();
  EXPECT_EQ(vx::Speed, 0);
}

// Parameter 0xE3 repeats row 0 for three more decodes: each leaves Row at 1 and clears the vibrato
// flag the row set, and only the fourth reads row 1.
TEST_F(RowDecoder, PatternDelaySkipsRowTicksAndEndsTheEffectsAtOnce) {
  song.SetPattern(0, Pattern({Row({Command(0, 14, 0xE3), Command(1, 4, 0x44)}), Row({Volume(0, 9)})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[1].effect_flags, vx::EffectVibrato);
  for (int i = 0; i < 3; ++i) {
    vx::DecodeRow();
    EXPECT_EQ(vx::Channels[1].effect_flags, 0);
    EXPECT_EQ(vx::Row, 1);
  }
  vx::DecodeRow();
  EXPECT_EQ(vx::Row, 2);
  EXPECT_EQ(vx::Channels[0].volume, 9);
}

// 0x30 slides up by 3 and 0x05 down by 5; a zero parameter to command 10 keeps the step of 3,
// while command 6 with zero sets the step to 0, each with the volume slide flag still set.
TEST_F(RowDecoder, VolumeSlideKeepsItsStepOnAZeroParameter) {
  song.SetPattern(0, Pattern({Row({Command(0, 10, 0x30)}), Row({Command(0, 10, 0x00)}), Row({Command(0, 10, 0x05)}),
                              Row({Command(0, 6, 0x00)})}));
  song.Order({0});
  Start();
  const int steps[] = {3, 3, -5, 0};
  for (int step : steps) {
    vx::DecodeRow();
    EXPECT_EQ(vx::Channels[0].volume_step, step);
    EXPECT_TRUE(vx::Channels[0].effect_flags & vx::EffectVolumeSlide);
  }
}

// 28 and 6848 are the period bounds, the values the fine slide test below finds clamped.
TEST_F(RowDecoder, SlideStepsAndLimits) {
  song.SetPattern(0, Pattern({
                         Row({Note(0, 49, 1)}),
                         Row({NoteCommand(0, 37, 0, 3, 8)}),  // towards 856: down, step +8
                         Row({Command(0, 3, 255)}),           // the same magnitude, same target
                         Row({NoteCommand(0, 61, 0, 3, 255)}),
                         Row({Command(0, 1, 255)}),
                         Row({Command(0, 2, 0)}),
                     }));
  song.Order({0});
  Start();
  vx::DecodeRow();
  Ops();
  vx::DecodeRow();
  const vx::ChannelState& s = vx::Channels[0];
  // Note 37's period 856 is above the current 428, so the step is positive.
  EXPECT_EQ(s.slide_limit, 856);
  EXPECT_EQ(s.slide_step, 8);
  // A note with slide to note restarts the voice at the channel's period, not at the note.
  EXPECT_EQ(Ops(), (Strings{Stop(0), "v0 addr=1000,1906,1908", Freq(0, 10000), Vol(0, 40), Running(0)}));
  EXPECT_EQ(s.period, 428);
  vx::DecodeRow();
  EXPECT_EQ(s.slide_limit, 856);
  EXPECT_EQ(s.slide_step, 8);
  // A new note with parameter 255 turns the slide toward the lower period 214 but keeps the
  // magnitude 8 already held.
  vx::DecodeRow();
  EXPECT_EQ(s.slide_limit, 214);
  EXPECT_EQ(s.slide_step, -8);
  // Command 1 with 255 slides toward the lowest period 28 at step -255; command 2 with 0 then
  // keeps the magnitude 255 and turns toward the highest period 6848.
  vx::DecodeRow();
  EXPECT_EQ(s.slide_step, -255);
  EXPECT_EQ(s.slide_limit, 28);
  vx::DecodeRow();
  EXPECT_EQ(s.slide_step, 255);
  EXPECT_EQ(s.slide_limit, 6848);
}

// Fine slides by 15 stop at the bounds: note 96 cannot go below period 28 and note 1 not above
// 6848. Fine volume gives 40 + 15 = 55 on channel 0 and 40 - 15 - 15 = 10 on channel 1.
TEST_F(RowDecoder, FineSlidesAndFineVolumeStayInRange) {
  song.SetPattern(
      0, Pattern({Row({Note(0, 96, 1)}), Row({Command(0, 14, 0x1F)}), Row({Note(1, 1, 1)}), Row({Command(1, 14, 0x2F)}),
                  Row({Command(0, 14, 0xAF)}), Row({Command(1, 14, 0xBF)}), Row({Command(1, 14, 0xBF)})}));
  song.Order({0});
  Start();
  for (int i = 0; i < 7; ++i) vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].period, 28);
  EXPECT_EQ(vx::Channels[1].period, 6848);
  EXPECT_EQ(vx::Channels[0].volume, 55);
  EXPECT_EQ(vx::Channels[1].volume, 10);
}

// For 0x47 the periods are the note's 428, then 285 from the low nibble and 339 from the high
// nibble; a zero parameter gives the note's period three times.
TEST_F(RowDecoder, ArpeggioTakesItsPeriodsFromTheNote) {
  song.SetPattern(0, Pattern({Row({NoteCommand(0, 49, 1, 0, 0x47)}), Row({Command(0, 0, 0x00)}),
                              Row({NoteCommand(1, 90, 1, 0, 0x59)})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  EXPECT_EQ(Periods(vx::Channels[0].arpeggio_periods), (std::vector<uint16_t>{428, 285, 339}));
  EXPECT_EQ(vx::Channels[0].effect_flags, vx::EffectArpeggio);
  vx::DecodeRow();
  EXPECT_EQ(Periods(vx::Channels[0].arpeggio_periods), (std::vector<uint16_t>{428, 428, 428}));
  // Offsets past the highest note play the note itself.
  vx::DecodeRow();
  // Note 90 with 0x59: 90 + 9 = 99 passes 96, the highest note, so the low-nibble period stays 40,
  // while 90 + 5 = 95 gives 30.
  EXPECT_EQ(Periods(vx::Channels[1].arpeggio_periods), (std::vector<uint16_t>{40, 40, 30}));
}

// Command 9 with parameter 2 moves only the start address, from 1000 to 1512; the two addresses
// after it stay as for a plain start.
TEST_F(RowDecoder, SampleOffsetStartsTheVoiceInsideTheSample) {
  song.SetPattern(0, Pattern({Row({NoteCommand(0, 49, 1, 9, 2)})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  EXPECT_TRUE(Has(Ops(), "v0 addr=1512,1906,1908"));
}

// Row 1 sets 20 by command 12, row 2 sets 200 through the volume column, row 3 sets 99 by command
// 12 again, and row 4's column value 17 replaces instrument 1's default 40.
TEST_F(RowDecoder, SetVolumeAndVolumeColumn) {
  song.SetPattern(0, Pattern({Row({Note(0, 49, 1)}), Row({Command(0, 12, 20)}), Row({Volume(0, 200)}),
                              Row({Command(0, 12, 99)}), Row({{0, 49, 1, 17}})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  Ops();
  vx::DecodeRow();
  EXPECT_EQ(Ops(), (Strings{Vol(0, 20)}));
  // Volumes above 64 count as 64.
  vx::DecodeRow();
  EXPECT_EQ(Ops(), (Strings{Vol(0, 64)}));
  vx::DecodeRow();
  EXPECT_EQ(Ops(), (Strings{Vol(0, 64)}));
  EXPECT_EQ(vx::Channels[0].volume, 64);
  // The volume column overrides the instrument's default volume.
  vx::DecodeRow();
  EXPECT_TRUE(Has(Ops(), Vol(0, 17)));
}

// Each case starts over with volume 30 set from the column; 255 sends nothing and keeps 30, while
// 65 and 254 clamp to 64.
TEST_F(RowDecoder, SetVolumeCountsAbove64As64And255AsNone) {
  const struct {
    int parameter;
    int volume;  // -1: no volume is set
  } cases[] = {{20, 20}, {64, 64}, {65, 64}, {254, 64}, {255, -1}};
  for (const auto& c : cases) {
    song.SetPattern(0, Pattern({Row({Note(0, 49, 1)}), Row({Volume(0, 30)}), Row({Command(0, 12, c.parameter)})}));
    song.Order({0});
    Start();
    vx::DecodeRow();
    vx::DecodeRow();
    Ops();
    vx::DecodeRow();
    EXPECT_EQ(Ops(), c.volume < 0 ? Strings{} : Strings{Vol(0, c.volume)}) << c.parameter;
    EXPECT_EQ(vx::Channels[0].volume, c.volume < 0 ? 30 : c.volume) << c.parameter;
  }
}

// The entry's fields are channel, note, instrument, volume, command and parameter; command 14 with
// 0xD2 puts the start of note 61 off to tick 2, so the row sends nothing yet.
TEST_F(RowDecoder, ADelayedStartKeepsItsRowsNoteApartUntilItFires) {
  song.SetPattern(0, Pattern({Row({Note(0, 49, 1)}), Row({{0, 61, 2, 12, 14, 0xD2}})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  Ops();
  vx::DecodeRow();
  EXPECT_EQ(Ops(), Strings{});
  // The channel goes on with what it played; only the instrument's rate is taken at once.
  const vx::ChannelState& s = vx::Channels[0];
  EXPECT_EQ(s.note, 49);
  EXPECT_EQ(s.period, 428);
  EXPECT_EQ(s.instrument, 1);
  EXPECT_EQ(s.volume, 40);
  EXPECT_EQ(s.rate, 8363u);
  EXPECT_EQ(s.effect_flags, vx::EffectTimedEvent);
  EXPECT_EQ(s.event_kind, vx::EventDelayedStart);
  EXPECT_EQ(s.event_tick, 2);
}

TEST_F(RowDecoder, ADelayedStartThatNeverFiresChangesNothing) {
  // Delay 6 at speed 6: the next row comes first. A vibrato then works on the note that sounds.
  song.SetPattern(0, Pattern({Row({Note(0, 49, 1)}), Row({{0, 61, 1, 12, 14, 0xD6}}), Row({Command(0, 4, 0x01)})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  Ops();
  // Over the five ticks run here none reaches tick 6, so no voice op is sent and the channel keeps
  // note 49, period 428 and volume 40.
  const auto ticks = Ticks(5);
  for (const Strings& tick : ticks) EXPECT_EQ(tick, Strings{});
  const vx::ChannelState& s = vx::Channels[0];
  EXPECT_EQ(s.note, 49);
  EXPECT_EQ(s.period, 428);
  EXPECT_EQ(s.volume, 40);
  vx::DecodeRow();
  vx::RunTickEffects();
  EXPECT_EQ(Ops(), (Strings{Freq(0, 10000)}));
}

// Instrument 9 has no record: the voice gets addresses 0,6,8 and frequency 0, the volume stays the
// channel's 40, and the note and instrument are stored anyway.
TEST_F(RowDecoder, AnInstrumentWithoutARecordSilencesTheVoiceAndIsTaken) {
  song.SetPattern(0, Pattern({Row({Note(0, 49, 1)}), Row({Note(0, 61, 9)}), Row({Note(0, 0, 1)})}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  Ops();
  // Instrument 9 has no record, hence no rate: its voice starts and does not move.
  vx::DecodeRow();
  EXPECT_EQ(Ops(), (Strings{Stop(0), "v0 addr=0,6,8", "v0 freq=0", Vol(0, 40), Running(0)}));
  const vx::ChannelState& s = vx::Channels[0];
  EXPECT_EQ(s.instrument, 9);
  EXPECT_EQ(s.note, 61);
  EXPECT_EQ(s.period, 214);
  EXPECT_EQ(s.rate, 0u);
  // Naming an instrument alone then restarts the channel's note with it.
  vx::DecodeRow();
  // Instrument 1 with the stored note 61 gives 10000 × 428 / 214 = 20000.
  EXPECT_EQ(Ops(), (Strings{Stop(0), "v0 addr=1000,1906,1908", Freq(0, 20000), Vol(0, 40), Running(0)}));
}

// Note 97 sends nothing and leaves the channel's note at 0. For note 96, 65535 × 428 / 28 is about
// 1001757, which FrequencyOf clamps to 65535.
TEST_F(RowDecoder, OutOfRangeSongDataIsIgnoredOrClamped) {
  song.Instrument(3, 65535, 64);
  song.SetPattern(0, Pattern({
                         Row({Note(0, 97, 1)}),  // no such note
                         Row({Note(0, 96, 3)}),  // 65535 x 428 / 28 Hz
                         Row({Note(5, 49, 1)}),  // above the channel bound
                     }));
  song.Order({0});
  Start();
  vx::DecodeRow();
  EXPECT_EQ(Ops(), Strings{});
  EXPECT_EQ(vx::Channels[0].note, 0);
  vx::DecodeRow();
  EXPECT_TRUE(Has(Ops(), Freq(0, 65535)));
  EXPECT_EQ(vx::FrequencyOf(65535, 28), 65535);
  vx::ChannelBound = 4;
  vx::DecodeRow();
  EXPECT_EQ(Ops(), Strings{});
  EXPECT_EQ(vx::Channels[5].note, 0);
}

// Each row decode clears the effect flags of the channels up to the bound; with the bound at 1000,
// every element of Channels comes out cleared.
TEST_F(RowDecoder, AChannelBoundAbove32CountsAs32) {
  vx::ChannelBound = 1000;
  for (vx::ChannelState& s : vx::Channels) s.effect_flags = vx::EffectVibrato;
  song.SetPattern(0, Pattern({}));
  song.Order({0});
  Start();
  vx::DecodeRow();
  for (const vx::ChannelState& s : vx::Channels) EXPECT_EQ(s.effect_flags, 0);
}

// The appended bytes begin a second row whose channel 1 entry ends early; at that row DecodeRow
// sends nothing and moves to row 0 of the next position, whose volume 0 confirms it.
TEST_F(RowDecoder, ARowCutShortEndsThePattern) {
  std::vector<uint8_t> rows = Row({Volume(0, 5)});
  rows.push_back(0x20 | 1);  // an entry of channel 1 whose note and instrument are missing
  rows.push_back(49);
  song.SetPattern(0, rows);
  song.SetPattern(1, tiny::NumberedRows());
  song.Order({0, 1});
  Start();
  vx::DecodeRow();
  EXPECT_EQ(vx::Position, 0);
  Ops();
  vx::DecodeRow();
  EXPECT_EQ(Ops(), Strings{});
  EXPECT_EQ(vx::Position, 1);
  EXPECT_EQ(vx::Row, 0);
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].volume, 0);
}

// Every order entry but the first names pattern 1, whose break at position 255 has to wrap to
// position 0 and pattern 0; row 0 of it sets volume 0.
TEST_F(RowDecoder, TheOrderPositionWrapsFrom255To0) {
  song.SetPattern(0, tiny::NumberedRows());
  song.SetPattern(1, Pattern({Row({Command(0, 13, 0)})}));
  std::memset(song.order().entries, 1, 256);
  song.order().entries[0] = 0;
  Start(255, 0);
  EXPECT_EQ(vx::Position, 255);
  vx::DecodeRow();
  EXPECT_EQ(vx::Position, 0);
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].volume, 0);
}

// SkipRows stops at row 63 instead of running into the next position, so the next decode reads row
// 63 of the same pattern.
TEST_F(RowDecoder, SkipRowsStopsAtRow63) {
  song.SetPattern(0, tiny::NumberedRows());
  song.Order({0});
  Start();
  vx::SkipRows(200);
  EXPECT_EQ(vx::Row, 63);
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].volume, 63);
}

}  // namespace
