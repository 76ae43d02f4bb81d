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

// One XM cell on channel 0 after a C-4 on row 0: what its row holds.
struct XmCellCase {
  bool linear;
  Cell cell;
  std::vector<std::pair<int, int>> commands;  // the row's entries for channel 0: command, parameter
  int volume;                                 // of the first entry; -1: none
  const char* loss;                           // nullptr: none
};

TEST(ImportXm, CellsBecomeEntries) {
  const XmCellCase cases[] = {
      // Linear slides: 4 x 4/64 semitone a tick is a step of 6 periods at period 428.
      {true, Cell{-1, 0, -1, 1, 4}, {{1, 6}}, -1, nullptr},
      {false, Cell{-1, 0, -1, 1, 4}, {{1, 4}}, -1, nullptr},
      {true, Cell{-1, 0, -1, 0xE, 0x12}, {{14, 0x13}}, -1, nullptr},  // fine: 2 x 4/64 semitone = 3 periods
      {false, Cell{-1, 0, -1, 0xE, 0x12}, {{14, 0x12}}, -1, nullptr},
      // A note with a slide to it and the volume column's vibrato: the slide shares the note's
      // entry, the vibrato follows in its own.
      {false, Cell{50, 0, -1, 3, 8, 0xB5}, {{3, 8}, {4, 0x05}}, -1, nullptr},
      {false, Cell{50, 0, -1, 4, 0x35, 0xF4}, {{3, 0x40}, {4, 0x35}}, -1, nullptr},
      {false, Cell{50, 0, -1, 5, 0x20}, {{3, 0}, {10, 0x20}}, -1, nullptr},
      {false, Cell{-1, 0, -1, 0, 0, 0x62}, {{10, 0x02}}, -1, nullptr},  // volume column slide down 2
      {false, Cell{97, 0}, {}, 0, nullptr},                             // key off without envelope
      {false, Cell{-1, 0, -1, 0x10, 0x20}, {}, -1, "global volume x1"},
      {false, Cell{-1, 0, -1, 0x8, 0x80}, {}, -1, "panning x1"},
      {false, Cell{-1, 0, -1, 0x1B, 0x31}, {{14, 0x91}}, -1, "volume changes of retriggers x1"},
      {false, Cell{-1, 0, -1, 0xF, 0x40}, {{15, 0x40}}, -1, nullptr},
  };
  for (const XmCellCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.cell.effect << " parameter " << c.cell.parameter
                                    << (c.linear ? " linear" : ""));
    modfix::Module m;
    m.channels = 1;
    m.linear = c.linear;
    m.samples = {Square(64, 50)};
    modfix::Instrument ins;
    ins.samples = {0};
    m.instruments = {ins};
    modfix::Pattern p(64, 1);
    p.At(0, 0) = Cell{49, 1};
    p.At(1, 0) = c.cell;
    m.patterns = {p};
    const tools::ModuleImport result = tools::ImportModule(modfix::XmBytes(m));
    ASSERT_TRUE(result.ok) << result.error;
    const songfix::LoadedSong song = songfix::LoadSongBytes(result.song);
    ASSERT_TRUE(song.loaded) << song.reports;
    const std::vector<RowEntry> row = Row(song, 0, 1);
    ASSERT_EQ(row.size(), std::max<size_t>(c.commands.size(), c.volume >= 0 ? 1 : 0));
    for (size_t i = 0; i < c.commands.size(); ++i) {
      EXPECT_EQ(row[i].command, c.commands[i].first) << i;
      EXPECT_EQ(row[i].parameter, c.commands[i].second) << i;
    }
    if (!row.empty()) {
      EXPECT_EQ(row[0].volume, c.volume);
    }
    EXPECT_EQ(tools::LossList(result.losses), c.loss ? c.loss : "");
  }
}

// 200 order entries of a 128-row pattern need 400 positions: the order list ends with the
// last entry that fits whole, and equal parts are stored once.
TEST(ImportXm, OrderListBeyond255Positions) {
  modfix::Module m;
  m.channels = 1;
  m.samples = {Square(64, 50)};
  modfix::Instrument ins;
  ins.samples = {0};
  m.instruments = {ins};
  modfix::Pattern p(128, 1);
  p.At(0, 0) = Cell{49, 1};
  p.At(100, 0) = Cell{52, 1};
  m.patterns = {p};
  m.order.assign(200, 0);
  const tools::ModuleImport result = tools::ImportModule(modfix::XmBytes(m));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(tools::LossList(result.losses), "order positions beyond the song's 255 (left out) x73");
  const songfix::LoadedSong song = songfix::LoadSongBytes(result.song);
  ASSERT_TRUE(song.loaded) << song.reports;
  ASSERT_EQ(song.order.size(), 254u);
  EXPECT_EQ(song.patterns.size(), 3u) << "the first part with the start's speed and tempo, and the two parts";
  EXPECT_EQ(song.order[2], song.order[4]);
  EXPECT_EQ(song.order[1], song.order[253]);
  EXPECT_EQ(OnChannel(Row(song, 253, 36), 0)->note, 52);
}

// 20 instruments of 14 samples, every one played: 280 samples for 255 instruments. The least
// played ones play through a kept sample of their own instrument, or the most played of all.
TEST(ImportXm, MoreSamplesThanInstruments) {
  modfix::Module m;
  m.channels = 1;
  modfix::Pattern p(64, 1);
  m.patterns.assign(5, p);
  int cell = 0;
  for (int i = 0; i < 20; ++i) {
    modfix::Instrument ins;
    for (int s = 0; s < 14; ++s) {
      ins.samples.push_back(static_cast<int>(m.samples.size()));
      m.samples.push_back(Square(16, 10 + s));
      ins.key_sample[24 + s] = static_cast<uint8_t>(s);
      m.patterns[cell / 64].At(cell % 64, 0) = Cell{25 + s, i + 1};
      ++cell;
    }
    m.instruments.push_back(ins);
  }
  m.patterns[4].At(63, 0) = Cell{25, 1};  // the first sample is played most
  m.order = {0, 1, 2, 3, 4};
  const tools::ModuleImport result = tools::ImportModule(modfix::XmBytes(m));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(tools::LossList(result.losses), "samples played through another (255 instruments at most) x25");
  const songfix::LoadedSong song = songfix::LoadSongBytes(result.song);
  ASSERT_TRUE(song.loaded) << song.reports;
  EXPECT_EQ(+song.header.instrument_count, 255);
  // Kept are the first sample, played twice, and then the others in order up to instrument
  // 19's third sample: its fourth (cell 255) plays through its first, number 18 x 14 + 1.
  EXPECT_EQ(OnChannel(Row(song, 3, 63), 0)->instrument, 253);
  EXPECT_EQ(OnChannel(Row(song, 3, 63), 0)->note, 28) << "the note stays";
  // Instrument 20 keeps none (cell 266 on): the most played sample of all plays for it.
  EXPECT_EQ(OnChannel(Row(song, 4, 10), 0)->instrument, 1);
  EXPECT_EQ(OnChannel(Row(song, 3, 62), 0)->instrument, 255) << "instrument 19's third sample: the last kept";
}

// More sample bytes than the card holds: the longest sample is resampled until all fit, and
// what plays from it is scaled along.
TEST(ImportXm, SamplesBeyondTheCardsMemoryAreResampled) {
  modfix::Module m;
  m.channels = 2;
  modfix::Sample big = Square(700000, 40), other = Square(400000, 30);
  big.loop = true, big.loop_start = 100000, big.loop_end = 700000;
  m.samples = {big, other};
  for (int s = 0; s < 2; ++s) {
    modfix::Instrument ins;
    ins.samples = {s};
    m.instruments.push_back(ins);
  }
  modfix::Pattern p(64, 2);
  p.At(0, 0) = Cell{49, 1, -1, 9, 0x40};  // from byte 16384
  p.At(0, 1) = Cell{49, 2};
  m.patterns = {p};
  const tools::ModuleImport result = tools::ImportModule(modfix::XmBytes(m));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(tools::LossList(result.losses), "samples resampled to 1/2 of their rate to fit the card's 1 MB x1");
  ASSERT_EQ(result.image.instruments.size(), 2u);
  const tools::SongInstrument& halved = result.image.instruments[0];
  EXPECT_EQ(halved.sample.size(), 350000u);
  EXPECT_EQ(+halved.record.loop_start, 50000u);
  EXPECT_EQ(+halved.record.loop_length, 300000);
  EXPECT_EQ(+halved.record.c2_rate, 4182) << "half of 8363, rounded";
  EXPECT_EQ(result.image.instruments[1].sample.size(), 400000u) << "longer than 64K, kept whole";
  uint64_t card = 0;
  for (const tools::SongInstrument& i : result.image.instruments) card += i.sample.size() + 148;
  EXPECT_LE(card, 1048576u);
  const std::vector<RowEntry> row0 = songfix::ReadRows(result.image.patterns[result.image.order.entries[0]])[0];
  const auto first = std::find_if(row0.begin(), row0.end(), [](const RowEntry& e) { return e.note >= 0; });
  ASSERT_NE(first, row0.end());
  EXPECT_EQ(first->command, 9);
  EXPECT_EQ(first->parameter, 0x20) << "the offset in the halved sample";
}

}  // namespace

namespace {

// A module whose header counts no channels, in each format the writers know: it becomes a
// silent song of one channel that the reader loads.
TEST(ImportFormats, AModuleWithoutChannelsBecomesASilentSong) {
  modfix::Module m;
  m.channels = 0;
  m.patterns.emplace_back(64, 0);
  for (const auto& bytes : {modfix::XmBytes(m), modfix::S3mBytes(m), modfix::ItBytes(m)}) {
    const tools::ModuleImport result = tools::ImportModule(bytes);
    ASSERT_TRUE(result.ok) << result.error;
    const songfix::LoadedSong song = songfix::LoadSongBytes(result.song);
    EXPECT_TRUE(song.loaded) << result.format << ": " << song.reports;
    EXPECT_EQ(song.header.last_channel, 0) << result.format;
  }
}

}  // namespace
