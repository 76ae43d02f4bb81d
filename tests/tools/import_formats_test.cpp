// import of XM, S3M and IT modules written here: patterns longer than 64 rows, more than 32
// channels, multi-sample instruments, 16-bit samples and ping-pong loops, read back through
// the reader's own song loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../support/loaded_song.h"
#include "../support/module_writers.h"
#include "tools/module_import.h"

namespace {

using modfix::Cell;
using songfix::RowEntry;

// A square wave of `frames` frames at +-`amplitude`.
modfix::Sample Square(size_t frames, int amplitude, bool sixteen_bit = false) {
  modfix::Sample s;
  s.sixteen_bit = sixteen_bit;
  for (size_t i = 0; i < frames; ++i) s.frames.push_back(static_cast<int16_t>(i % 16 < 8 ? amplitude : -amplitude));
  return s;
}

// A ramp through the 16-bit range whose values round both ways to 8 bits.
modfix::Sample Ramp16(size_t frames) {
  modfix::Sample s;
  s.sixteen_bit = true;
  for (size_t i = 0; i < frames; ++i) s.frames.push_back(static_cast<int16_t>((static_cast<int>(i) - 50) * 300 + 100));
  return s;
}

uint8_t Rounded(int16_t v) { return static_cast<uint8_t>(std::clamp(std::lround(v / 256.0), -128L, 127L) + 128); }

// The entries of a row, without the speed and tempo that open position 0.
std::vector<RowEntry> Row(const songfix::LoadedSong& song, int position, int row) {
  std::vector<RowEntry> entries = songfix::ReadRows(song.patterns.at(song.order.at(position)))[row];
  if (position == 0 && row == 0 && entries.size() >= 2 && entries[0].command == 15 && entries[1].command == 15)
    entries.erase(entries.begin(), entries.begin() + 2);
  return entries;
}

const RowEntry* OnChannel(const std::vector<RowEntry>& entries, int channel) {
  for (const RowEntry& e : entries)
    if (e.channel == channel) return &e;
  return nullptr;
}

bool HasLoss(const tools::ModuleImport& m, const std::string& item) {
  return std::find(m.losses.begin(), m.losses.end(), item) != m.losses.end();
}

// Forty channels, a pattern of 128 rows and one of 32, one instrument of two samples split at
// `split`: an 8-bit one with a forward loop below, a 16-bit one with a ping-pong loop above.
modfix::Module WideModule(int key_notes_offset, int split) {
  modfix::Module m;
  m.channels = 40;
  m.order = {0, 1};
  modfix::Sample low = Square(200, 100);
  low.loop = true, low.loop_start = 50, low.loop_end = 150;
  modfix::Sample high = Ramp16(100);
  high.loop = true, high.ping_pong = true, high.loop_start = 20, high.loop_end = 60;
  m.samples = {low, high};
  modfix::Instrument ins;
  ins.samples = {0, 1};
  for (int k = 0; k < 120; ++k) ins.key_sample[k] = k < split ? 0 : 1;
  m.instruments = {ins};
  modfix::Pattern long_one(128, 40), short_one(32, 40);
  const int c3 = 36 + key_notes_offset, c5 = 60 + key_notes_offset, d3 = 38 + key_notes_offset;
  long_one.At(0, 0) = Cell{c3, 1};
  long_one.At(0, 1) = Cell{c5, 1};
  for (int c = 0; c < 40; ++c) long_one.At(2, c) = Cell{c3, 1};
  long_one.At(64, 0) = Cell{d3, 1};
  short_one.At(0, 0) = Cell{c5, 1};
  m.patterns = {long_one, short_one};
  return m;
}

// What both wide modules come to: 3 positions, 2 instruments, 32 channels, the rows where
// they belong. `note_of_c3` is the song note of the module's C-3.
void CheckWideSong(const tools::ModuleImport& m, const modfix::Module& module) {
  ASSERT_TRUE(m.ok) << m.error;
  const songfix::LoadedSong song = songfix::LoadSongBytes(m.song);
  ASSERT_TRUE(song.loaded) << song.reports;
  EXPECT_EQ(song.order, (std::vector<uint8_t>{0, 1, 2})) << "128 rows become two patterns of 64";
  EXPECT_EQ(+song.header.last_channel, 31);
  ASSERT_EQ(song.instruments.size(), 2u) << "one instrument per sample that the song plays";

  const songfix::LoadedInstrument& low = song.instruments[0];
  EXPECT_EQ(low.sample.size(), 150u) << "nothing behind the loop's end";
  EXPECT_EQ(+low.record.loop_start, 50u);
  EXPECT_EQ(+low.record.loop_length, 100);
  EXPECT_EQ(low.sample[0], 100 + 128);

  const songfix::LoadedInstrument& high = song.instruments[1];
  const std::vector<int16_t>& frames = module.samples[1].frames;
  ASSERT_EQ(high.sample.size(), 60u + 38u) << "the way back of the ping-pong loop written out";
  for (size_t i = 0; i < 60; ++i) EXPECT_EQ(high.sample[i], Rounded(frames[i])) << i;
  EXPECT_EQ(high.sample[60], high.sample[58]);
  EXPECT_EQ(high.sample[97], high.sample[21]);
  EXPECT_EQ(+high.record.loop_start, 20u);
  EXPECT_EQ(+high.record.loop_length, 78);

  const std::vector<RowEntry> row0 = Row(song, 0, 0);
  ASSERT_NE(OnChannel(row0, 0), nullptr);
  EXPECT_EQ(OnChannel(row0, 0)->note, 37);
  EXPECT_EQ(OnChannel(row0, 0)->instrument, 1);
  ASSERT_NE(OnChannel(row0, 1), nullptr);
  EXPECT_EQ(OnChannel(row0, 1)->note, 61);
  EXPECT_EQ(OnChannel(row0, 1)->instrument, 2) << "the note's sample, by the key map";
  const std::vector<RowEntry> row2 = Row(song, 0, 2);
  EXPECT_EQ(row2.size(), 32u) << "channels 33..40 dropped";
  const std::vector<RowEntry> position1 = Row(song, 1, 0);
  const RowEntry* row64 = OnChannel(position1, 0);
  ASSERT_NE(row64, nullptr) << "row 64 is row 0 of the next position";
  EXPECT_EQ(row64->note, 39);
  EXPECT_EQ(row64->instrument, 1) << "named in the module: its volume is set again";

  const std::vector<RowEntry> last = Row(song, 2, 31);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].command, 13) << "32 rows end in a break";
  EXPECT_EQ(last[0].parameter, 0);

  EXPECT_TRUE(HasLoss(m, "notes on channels beyond the song's 32 (dropped) x8")) << tools::LossList(m.losses);
  EXPECT_TRUE(HasLoss(m, "16-bit samples (rounded to 8 bits) x1")) << tools::LossList(m.losses);
  EXPECT_TRUE(HasLoss(m, "notes on channels 15 to 32, which the card's 14 voices do not play x18"))
      << tools::LossList(m.losses);
}

TEST(ImportXm, WidePatternsSamplesAndLoops) {
  // XM notes count from 1 = C-0; keys of the sample map from 0 = C-0.
  const modfix::Module module = WideModule(1, 48);
  const tools::ModuleImport m = tools::ImportModule(modfix::XmBytes(module));
  EXPECT_EQ(m.format, "XM, 40 channels");
  CheckWideSong(m, module);
  EXPECT_EQ(m.losses.size(), 3u) << tools::LossList(m.losses);
}

TEST(ImportIt, WidePatternsSamplesAndLoops) {
  // IT notes count from 0 = C-0, and C-5 plays the sample at its own rate.
  const modfix::Module module = WideModule(12, 60);
  const tools::ModuleImport m = tools::ImportModule(modfix::ItBytes(module));
  EXPECT_EQ(m.format, "IT, 40 channels");
  CheckWideSong(m, module);
  EXPECT_EQ(m.losses.size(), 3u) << tools::LossList(m.losses);
}

TEST(ImportIt, SampleGlobalVolumeAndRate) {
  modfix::Module m;
  m.channels = 1;
  modfix::Sample s = Square(64, 100);
  s.global_volume = 32;
  s.rate = 16726;
  m.samples = {s};
  modfix::Instrument ins;
  ins.samples = {0};
  m.instruments = {ins};
  modfix::Pattern p(64, 1);
  p.At(0, 0) = Cell{60, 1};
  m.patterns = {p};
  const tools::ModuleImport result = tools::ImportModule(modfix::ItBytes(m));
  ASSERT_TRUE(result.ok) << result.error;
  const songfix::LoadedSong song = songfix::LoadSongBytes(result.song);
  ASSERT_EQ(song.instruments.size(), 1u);
  EXPECT_EQ(song.instruments[0].sample[0], 50 + 128) << "the sample's global volume scales it";
  EXPECT_EQ(+song.instruments[0].record.c2_rate, 16726);
  EXPECT_EQ(OnChannel(Row(song, 0, 0), 0)->note, 49);
  EXPECT_TRUE(result.losses.empty()) << tools::LossList(result.losses);
}

TEST(ImportS3m, ChannelsRatesVolumesAndCommands) {
  modfix::Module m;
  m.channels = 20;
  m.speed = 4;
  m.tempo = 140;
  modfix::Sample wide = Ramp16(64);
  wide.rate = 16726;
  modfix::Sample looped = Square(64, 60);
  looped.loop = true, looped.loop_start = 10, looped.loop_end = 40;
  m.samples = {wide, looped};
  modfix::Pattern p(64, 20);
  for (int c = 0; c < 20; ++c) p.At(1, c) = Cell{0x40, 2};  // C-4 on every channel
  p.At(0, 0) = Cell{0x40, 1, 32};                           // volume 32
  p.At(0, 1) = Cell{0x52, 2, -1, 4, 0xF2};                  // D-5, fine volume slide down
  p.At(0, 2) = Cell{-1, 0, -1, 1, 3};                       // speed 3
  p.At(0, 3) = Cell{-1, 0, -1, 20, 0x90};                   // tempo 144
  p.At(2, 0) = Cell{-1, 0, -1, 4, 0x04};                    // volume slide down 4
  p.At(3, 0) = Cell{254, 0};                                // key off
  m.patterns = {p};
  const tools::ModuleImport result = tools::ImportModule(modfix::S3mBytes(m));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.format, "S3M, 20 channels");
  const songfix::LoadedSong song = songfix::LoadSongBytes(result.song);
  ASSERT_TRUE(song.loaded) << song.reports;
  EXPECT_EQ(+song.header.last_channel, 19);
  ASSERT_EQ(song.instruments.size(), 2u);
  EXPECT_EQ(+song.instruments[0].record.c2_rate, 16726);
  EXPECT_EQ(song.instruments[0].sample.size(), 64u);
  EXPECT_EQ(song.instruments[0].sample[3], Rounded(wide.frames[3]));
  EXPECT_EQ(+song.instruments[1].record.loop_length, 30);

  // The module's speed 4 and tempo 140 open the song; the player would keep the last song's.
  const std::vector<RowEntry> start = songfix::ReadRows(song.patterns.at(song.order[0]))[0];
  ASSERT_GE(start.size(), 2u);
  EXPECT_EQ(start[0].command, 15);
  EXPECT_EQ(start[0].parameter, 4);
  EXPECT_EQ(start[1].command, 15);
  EXPECT_EQ(start[1].parameter, 140);

  const std::vector<RowEntry> row0 = Row(song, 0, 0);
  struct Expect {
    int channel, note, instrument, volume, command, parameter;
  };
  const Expect expected[] = {
      {0, 49, 1, 32, -1, -1}, {1, 63, 2, -1, 14, 0xB2}, {2, -1, -1, -1, 15, 3}, {3, -1, -1, -1, 15, 0x90}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.channel);
    const RowEntry* got = OnChannel(row0, e.channel);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->note, e.note);
    EXPECT_EQ(got->instrument, e.instrument);
    EXPECT_EQ(got->volume, e.volume);
    EXPECT_EQ(got->command, e.command);
    EXPECT_EQ(got->parameter, e.parameter);
  }
  EXPECT_EQ(OnChannel(Row(song, 0, 2), 0)->command, 10);
  EXPECT_EQ(OnChannel(Row(song, 0, 2), 0)->parameter, 0x04);
  EXPECT_EQ(OnChannel(Row(song, 0, 3), 0)->volume, 0) << "a key-off silences the note";
  EXPECT_EQ(tools::LossList(result.losses),
            "16-bit samples (rounded to 8 bits) x1, "
            "notes on channels 15 to 32, which the card's 14 voices do not play x6");
}

}  // namespace
