// The song loader: well-formed files load into the store exactly; malformed ones are refused
// whole, with one line for the host.
#include "song/song_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "platform/dos.h"
#include "player/player_control.h"
#include "player/row_decoder.h"
#include "shell/program_state.h"
#include "song/song_store.h"
#include "sound/gf1_driver.h"
#include "sound/sample_memory.h"
#include "support/song_file_fixture.h"

namespace {

using songfix::BuildSongFile;
using songfix::BuiltSong;
using songfix::TestInstrument;
using songfix::TestPattern;
using songfix::TestSong;

// Counts up from `from` one step per byte, wrapping past 255 as the bytes are uint8_t; Ramp(33,
// 0xC0) runs from 0xC0 to 0xE0.
std::vector<uint8_t> Ramp(size_t n, uint8_t from) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), from);
  return v;
}

// Sixty-four rows, the first of which starts note 49 with instrument `instrument` on channel 1.
std::vector<uint8_t> OneNote(uint8_t instrument) {
  // 4 bytes plus 63 zeros give 67 bytes, the row length that the loader tests expect for each
  // pattern.
  std::vector<uint8_t> rows = {0x21, 49, instrument, 0};
  rows.resize(rows.size() + 63, 0);
  return rows;
}

std::vector<uint8_t> Bytes(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

std::vector<uint8_t> FileBytes(const BuiltSong& song, size_t at, size_t n) {
  return std::vector<uint8_t>(song.bytes.begin() + at, song.bytes.begin() + at + n);
}

// A fresh machine with the file as DATA.005, the store at its start-up state.
class LoadedMachine {
 public:
  // scope_ is declared after machine_, so it is built from a finished machine and torn down before
  // it; free memory is read before the store is set up, so later checks count every block taken
  // since.
  explicit LoadedMachine(const std::vector<uint8_t>& file, const std::vector<uint8_t>& second_song = {})
      : machine_(Config(file, second_song)), scope_(machine_) {
    vx::ResetProgramState();
    free_at_start_ = platform::MemoryFree();
    vx::InitSongStore();
  }

  // Loads inside the machine's run, so that a run-time error stop would show.
  void Load(const std::string& name = "DATA.005") {
    // Code 0 and an empty stop report show that loading ran to its end without a run-time error
    // stop.
    const int code = machine_.Run([&] { vx::LoadSong(name); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(machine_.last_stop().report, "");
  }

  static pc::MachineConfig Config(const std::vector<uint8_t>& file, const std::vector<uint8_t>& second_song) {
    pc::MachineConfig config = songfix::ConfigWithSong(file);
    // An empty second song adds no DATA.006, which is how the test of an unopenable file gets its
    // missing file.
    if (!second_song.empty()) config.files["DATA.006"] = std::make_shared<const pc::FileBytes>(second_song);
    return config;
  }

  pc::Machine& machine() { return machine_; }
  // The card's memory is rebuilt from the recorded port writes, so the test sees what actually
  // reached the card.
  songfix::CardMemoryImage Card() const { return songfix::ReplayCardMemory(machine_.port_trace()); }
  uint32_t free_at_start() const { return free_at_start_; }

 private:
  pc::Machine machine_;
  pc::MachineScope scope_;
  uint32_t free_at_start_ = 0;
};

TestSong TwoPatternsTwoInstruments() {
  TestSong song;
  // ChannelBound is later expected to equal this 5; the order list plays pattern 0, then 1, then 0
  // again.
  song.last_channel = 5;
  song.order = {0, 1, 0};
  song.patterns = {TestPattern{OneNote(1)}, TestPattern{OneNote(2), 100}};
  // Rows 0 to 3 of pattern 1 are otherwise the same as pattern 0's except for the instrument byte,
  // so this byte shows which block was read.
  song.patterns[1].rows[3] = 0x44;  // patterns told apart by their bytes
  song.instruments = {TestInstrument{Ramp(100, 0x10), 10, 20, 40, 8363},
                      TestInstrument{Ramp(33, 0xC0), 0, -1, 64, 16000}};
  return song;
}

TEST(SongLoader, AWellFormedFileLoadsIntoTheStoreAsItIs) {
  const BuiltSong file = BuildSongFile(TwoPatternsTwoInstruments());
  // The file is laid out as an 80-byte header, a 260-byte order list from byte 80 and position
  // tables from byte 340; pattern 1 sits at 1600, which is 100 × 16, as positions count in units
  // of 16 bytes.
  ASSERT_EQ(file.pattern_at[1], 1600u);
  LoadedMachine m(file.bytes);
  m.Load();

  ASSERT_NE(vx::CurrentHeader, nullptr);
  EXPECT_EQ(Bytes(vx::CurrentHeader, 80), FileBytes(file, 0, 80));
  EXPECT_EQ(vx::ChannelBound, 5);
  ASSERT_NE(vx::CurrentOrderList, nullptr);
  EXPECT_EQ(Bytes(vx::CurrentOrderList, 260), FileBytes(file, 80, 260));

  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const vx::PatternEntry& p = vx::PatternTable[n];
    ASSERT_NE(p.block, nullptr);
    EXPECT_EQ(Bytes(p.block, 10), FileBytes(file, file.pattern_at[n], 10));
    // Each pattern is a 10-byte descriptor followed by its 67 row bytes.
    EXPECT_EQ(Bytes(p.rows, 67), FileBytes(file, file.pattern_at[n] + 10, 67));
    EXPECT_EQ(vx::PatternRowTable[n].rows, p.rows);
    EXPECT_EQ(vx::PatternRowTable[n].length, 67);
  }
  // Pattern 1's descriptor is read from byte 1600 and its rows from byte 1610.
  EXPECT_EQ(vx::PatternTable[1].rows[3], 0x44);
  // Only patterns 0 and 1 are defined, so entry 2 stays empty.
  EXPECT_EQ(vx::PatternTable[2].block, nullptr);

  const std::vector<uint8_t> samples[] = {Ramp(100, 0x10), Ramp(33, 0xC0)};
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const vx::InstrumentEntry& entry = vx::InstrumentTable[n];
    ASSERT_NE(entry.record, nullptr);
    std::vector<uint8_t> expected = FileBytes(file, file.instrument_at[n - 1], 77);
    // Byte 34 of the 77-byte record is rebuilt by the loader: instrument 1 expects 1 and
    // instrument 2 expects 0, whatever the file held.
    expected[34] = n == 1 ? 1 : 0;  // the loop mode is derived again
    EXPECT_EQ(Bytes(entry.record, 77), expected);
    EXPECT_EQ(std::vector<uint8_t>(entry.sample, entry.sample + entry.sample_bytes), samples[n - 1]);
    // Both samples fit in the first piece, so neither has a second one.
    EXPECT_EQ(entry.sample2, nullptr);
  }
  EXPECT_EQ(vx::InstrumentTable[3].record, nullptr);

  // The samples went to the card in instrument order.
  EXPECT_EQ(vx::SampleSlot[1].start, 0);
  EXPECT_EQ(vx::SampleSlot[2].start, 240);
  EXPECT_EQ(vx::SampleSlot[1].loop_mode, 1);
  EXPECT_EQ(vx::SampleSlot[2].loop_length, -1);
  const auto card = m.Card();
  // Each sample byte reaches the card with its top bit flipped: 0x10 becomes 0x90.
  EXPECT_EQ(card.bytes.at(0), 0x10 ^ 0x80);
  EXPECT_EQ(card.bytes.at(240 + 32), static_cast<uint8_t>((0xC0 + 32) ^ 0x80));
  // Each instrument costs its sample bytes plus 11 more data writes: 100 + 11 for the first and 33
  // + 11 for the second.
  EXPECT_EQ(card.data_writes, 100u + 11 + 33 + 11);
  EXPECT_EQ(m.machine().host_reports(), "");

  // Everything the song holds is the store's to release.
  vx::FreeSong();
  // After FreeSong, free memory is back at its start value, so nothing the load took is left
  // allocated.
  EXPECT_EQ(platform::MemoryFree(), m.free_at_start());
}

// With no instruments, the position tables hold only pattern positions, and pattern 1 is told
// apart by its note 61.
TEST(SongLoader, WithoutInstrumentsThePatternPositionsFollowTheOrderList) {
  TestSong song;
  song.patterns = {TestPattern{OneNote(0)}, TestPattern{OneNote(0)}};
  song.patterns[1].rows[1] = 61;
  const BuiltSong file = BuildSongFile(song);
  LoadedMachine m(file.bytes);
  m.Load();
  ASSERT_NE(vx::PatternTable[1].rows, nullptr);
  EXPECT_EQ(vx::PatternTable[1].rows[1], 61);
  // Entry 0 is not checked; 1 to 255 must all be empty, and no sample data goes to the card.
  for (int n = 1; n < 256; ++n) ASSERT_EQ(vx::InstrumentTable[n].record, nullptr) << n;
  EXPECT_EQ(m.Card().data_writes, 0u);
}

TEST(SongLoader, LastPatternNumberZeroMeansOnePattern) {
  TestSong song;
  song.patterns = {TestPattern{OneNote(1)}};
  song.instruments = {TestInstrument{Ramp(8, 0)}};
  const BuiltSong file = BuildSongFile(song);
  LoadedMachine m(file.bytes);
  m.Load();
  ASSERT_NE(vx::PatternTable[0].block, nullptr);
  // One pattern of 67 row bytes.
  EXPECT_EQ(vx::PatternTable[0].block->length, 67);
  EXPECT_EQ(vx::PatternTable[1].block, nullptr);
  EXPECT_NE(vx::InstrumentTable[1].record, nullptr);
}

TEST(SongLoader, AnInstrumentAtPositionZeroStaysEmptyAndTheNextOnesLoad) {
  TestSong song;
  // The last field set to true puts instrument 2 at position zero; the loader leaves its entry
  // empty and gives it no card space.
  song.instruments = {TestInstrument{Ramp(50, 1)}, TestInstrument{Ramp(9, 1), 0, 0, 64, 8363, 0, 0, true},
                      TestInstrument{Ramp(20, 7)}};
  LoadedMachine m(BuildSongFile(song).bytes);
  m.Load();
  EXPECT_NE(vx::InstrumentTable[1].record, nullptr);
  EXPECT_EQ(vx::InstrumentTable[2].record, nullptr);
  ASSERT_NE(vx::InstrumentTable[3].record, nullptr);
  EXPECT_EQ(vx::InstrumentTable[3].sample[0], 7);
  // Instrument 3 takes the card address that instrument 2 would have had.
  EXPECT_EQ(vx::SampleSlot[3].start, 192);  // right behind instrument 1 on the card
}

TEST(SongLoader, ASampleLongerThan65535BytesIsKeptWhole) {
  TestSong song;
  std::vector<uint8_t> sample(70000);
  // The i / 256 term keeps the pattern from repeating every 256 bytes, so the two pieces cannot be
  // mistaken for each other.
  for (size_t i = 0; i < sample.size(); ++i) sample[i] = static_cast<uint8_t>(i * 7 + i / 256);
  song.instruments = {TestInstrument{sample}};
  LoadedMachine m(BuildSongFile(song).bytes);
  m.Load();

  const vx::InstrumentEntry& entry = vx::InstrumentTable[1];
  ASSERT_NE(entry.record, nullptr);
  EXPECT_EQ(uint32_t{entry.record->sample_length}, 70000u);
  // The first 64000 bytes go in one piece and the other 6000 in a second.
  ASSERT_EQ(entry.sample_bytes, 64000u);
  ASSERT_EQ(entry.sample2_bytes, 6000u);
  EXPECT_EQ(std::vector<uint8_t>(entry.sample, entry.sample + 64000),
            std::vector<uint8_t>(sample.begin(), sample.begin() + 64000));
  EXPECT_EQ(std::vector<uint8_t>(entry.sample2, entry.sample2 + 6000),
            std::vector<uint8_t>(sample.begin() + 64000, sample.end()));

  const auto card = m.Card();
  // On the card the sample is one run: the bytes on both sides of the 64000 split sit next to each
  // other, each with its top bit flipped.
  for (uint32_t i : {0u, 63999u, 64000u, 69999u}) EXPECT_EQ(card.bytes.at(i), sample[i] ^ 0x80) << i;
  // Byte 70010, just past the sample, stays zero; the next free card address is 70148.
  EXPECT_EQ(card.bytes.at(70010), 0);
  EXPECT_EQ(vx::NextCardAddress, 70000 + 148);
}

TEST(SongLoader, PatternsThatTheNextSongDoesNotDefineHaveNoRows) {
  TestSong big;
  big.patterns = {TestPattern{OneNote(0)}, TestPattern{OneNote(0)}, TestPattern{OneNote(0)}};
  // The second song defines only pattern 0, as the checks below expect.
  LoadedMachine m(BuildSongFile(big).bytes, BuildSongFile(TestSong{}).bytes);
  m.Load();
  ASSERT_NE(vx::PatternRowTable[2].rows, nullptr);
  vx::FreeSong();
  m.Load("DATA.006");
  EXPECT_EQ(vx::PatternRowTable[2].rows, nullptr);
  EXPECT_EQ(vx::PatternRowTable[1].rows, nullptr);
  // Entries for patterns 1 and 2 from the first song must be cleared, and entry 0 is re-pointed at
  // the new rows.
  EXPECT_EQ(vx::PatternRowTable[0].rows, vx::PatternTable[0].rows);
  EXPECT_NE(vx::PatternRowTable[0].rows, nullptr);
}

// Without a second song no DATA.006 exists, so opening fails and nothing is loaded.
TEST(SongLoader, AFileThatCannotBeOpenedIsRefusedWithALine) {
  LoadedMachine m(BuildSongFile(TestSong{}).bytes);
  m.Load("DATA.006");
  EXPECT_EQ(vx::CurrentHeader, nullptr);
  EXPECT_EQ(vx::CurrentOrderList, nullptr);
  EXPECT_EQ(vx::PatternTable[0].block, nullptr);
  EXPECT_EQ(m.machine().host_reports(), "Song file DATA.006 not loaded: it cannot be opened\n");
}

struct Malformed {
  const char* name;
  std::function<void(BuiltSong&)> spoil;
  // A fragment that must appear in the single report line, not the whole line.
  const char* reason;  // part of the line for the host
};

// A refused load must leave every table as it was at start-up, memory as it was before loading,
// the card untouched, and exactly one report line that starts with the fixed prefix.
void ExpectRefusedWhole(LoadedMachine& m, const char* reason) {
  EXPECT_EQ(vx::CurrentHeader, nullptr);
  EXPECT_EQ(vx::CurrentOrderList, nullptr);
  for (int n = 0; n < 256; ++n) ASSERT_EQ(vx::PatternTable[n].block, nullptr) << n;
  for (int n = 1; n < 256; ++n) ASSERT_EQ(vx::InstrumentTable[n].record, nullptr) << n;
  for (int n = 0; n < 256; ++n) ASSERT_EQ(vx::PatternRowTable[n].rows, nullptr) << n;
  // 32 is the bound before any song, so a header refused late must still not have reached the
  // player.
  EXPECT_EQ(vx::ChannelBound, 32);  // no header reached the player
  EXPECT_EQ(m.Card().data_writes, 0u);
  EXPECT_EQ(platform::MemoryFree(), m.free_at_start());
  const std::string& reports = m.machine().host_reports();
  // rfind with start 0 only matches at the front, so this checks that the report starts with the
  // prefix.
  EXPECT_EQ(reports.rfind("Song file DATA.005 not loaded: ", 0), 0u) << reports;
  EXPECT_NE(reports.find(reason), std::string::npos) << reports;
  EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 1) << reports;
}

TEST(SongLoader, MalformedFilesAreRefusedWhole) {
  const BuiltSong good = BuildSongFile(TwoPatternsTwoInstruments());
  // The position tables begin at byte 340 with two 2-byte instrument positions, so pattern
  // positions start 4 bytes later.
  const uint32_t pattern_table = 340 + 2 * 2;
  // Header bytes 48 and 52 hold the last pattern number and the instrument count; a position of
  // 0xFFFF points at byte 0xFFFF × 16 = 1048560, and 0x4000 at byte 262144.
  const uint32_t size = static_cast<uint32_t>(good.bytes.size());
  const std::vector<Malformed> cases = {
      {"empty file", [](BuiltSong& s) { s.bytes.clear(); }, "ends inside the header"},
      {"cut in the header", [](BuiltSong& s) { s.bytes.resize(50); }, "ends inside the header"},
      {"cut in the order list", [](BuiltSong& s) { s.bytes.resize(339); }, "or the order list"},
      {"cut in the position tables", [](BuiltSong& s) { s.bytes.resize(345); }, "inside the position tables"},
      {"instrument count 256", [](BuiltSong& s) { songfix::Put16(s.bytes, 52, 256); }, "instrument count 256"},
      {"instrument count 65535", [](BuiltSong& s) { songfix::Put16(s.bytes, 52, 65535); }, "is above 255"},
      {"last pattern 256", [](BuiltSong& s) { songfix::Put16(s.bytes, 48, 256); }, "last pattern number 256"},
      {"cut in a pattern descriptor", [](BuiltSong& s) { s.bytes.resize(s.pattern_at[0] + 6); }, "pattern 0 at byte"},
      {"pattern position past the end", [&](BuiltSong& s) { songfix::Put16(s.bytes, pattern_table + 2, 0xFFFF); },
       "pattern 1 at byte 1048560"},
      {"row data past the end", [](BuiltSong& s) { songfix::Put16(s.bytes, s.pattern_at[1] + 4, 0xFFFF); }, "row data"},
      {"cut in the row data", [](BuiltSong& s) { s.bytes.resize(s.pattern_at[1] + 40); }, "row data"},
      {"instrument position past the end", [](BuiltSong& s) { songfix::Put16(s.bytes, 340 + 2, 0x4000); },
       "instrument 2 at byte 262144"},
      {"cut in an instrument record", [](BuiltSong& s) { s.bytes.resize(s.instrument_at[0] + 30); },
       "instrument 1 at byte"},
      {"sample one byte past the end",
       [&](BuiltSong& s) { songfix::Put32(s.bytes, s.instrument_at[1] + 19, size - s.instrument_at[1] - 77 + 1); },
       "sample"},
      {"sample length FFFFFFFFh", [](BuiltSong& s) { songfix::Put32(s.bytes, s.instrument_at[0] + 19, 0xFFFFFFFF); },
       "sample of 4294967295 bytes"},
      {"cut in the last sample", [](BuiltSong& s) { s.bytes.pop_back(); }, "sample"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils its own copy of the good build, so no case affects the next.
    BuiltSong bad = good;
    c.spoil(bad);
    LoadedMachine m(bad.bytes);
    m.Load();
    ExpectRefusedWhole(m, c.reason);
  }
}

TEST(SongLoader, EveryShorterPrefixOfAFileIsRefused) {
  TestSong song;
  song.patterns = {TestPattern{{0x21, 49, 1, 0}}, TestPattern{{0}}};
  song.instruments = {TestInstrument{Ramp(5, 0)}};
  const BuiltSong file = BuildSongFile(song);
  {
    LoadedMachine whole(file.bytes);
    whole.Load();
    ASSERT_NE(vx::InstrumentTable[1].record, nullptr);
  }
  // Every length from 0 up to one byte short is refused, and each gives exactly one report line.
  for (size_t size = 0; size < file.bytes.size(); ++size) {
    SCOPED_TRACE(size);
    LoadedMachine m(std::vector<uint8_t>(file.bytes.begin(), file.bytes.begin() + size));
    m.Load();
    ASSERT_EQ(vx::CurrentHeader, nullptr);
    ASSERT_EQ(vx::PatternTable[0].block, nullptr);
    ASSERT_EQ(vx::InstrumentTable[1].record, nullptr);
    ASSERT_EQ(std::count(m.machine().host_reports().begin(), m.machine().host_reports().end(), '\n'), 1);
  }
}

}  // namespace
