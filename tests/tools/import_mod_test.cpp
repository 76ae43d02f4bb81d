// import of ProTracker-family modules: modules built here, converted, loaded into the song
// store and played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "../support/loaded_song.h"
#include "../support/tool_files.h"
#include "pc/machine.h"
#include "player/player_control.h"
#include "player/row_decoder.h"
#include "player/tick_clock.h"
#include "shell/program_state.h"
#include "song/song_loader.h"
#include "song/song_store.h"
#include "tools/commands.h"
#include "tools/module_import.h"

namespace {

struct ModCell {
  uint16_t period = 0;
  uint8_t instrument = 0;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

struct ModSample {
  std::vector<int8_t> data;
  int finetune = 0;
  uint8_t volume = 64;
  uint32_t loop_start = 0;   // bytes
  uint32_t loop_length = 2;  // bytes; 2 is no loop
};

// A 31-sample module of the ProTracker family, written as the format lays it out.
struct TestModule {
  std::string signature;
  int channels;
  std::vector<uint8_t> order = {0};
  int patterns;
  std::vector<ModCell> cells;  // patterns x 64 rows x channels
  std::vector<ModSample> samples;

  TestModule(std::string sig, int ch, int pattern_count)
      : signature(std::move(sig)), channels(ch), patterns(pattern_count) {
    cells.resize(static_cast<size_t>(patterns) * 64 * channels);
  }
  ModCell& At(int pattern, int row, int channel) { return cells[(pattern * 64 + row) * channels + channel]; }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b(1084, 0);
    std::memcpy(b.data(), "test module", 11);
    auto put = [](uint8_t* p, uint32_t v) {
      p[0] = static_cast<uint8_t>(v >> 8);
      p[1] = static_cast<uint8_t>(v);
    };
    for (size_t s = 0; s < samples.size(); ++s) {
      uint8_t* h = &b[20 + 30 * s];
      const ModSample& m = samples[s];
      put(h + 22, static_cast<uint32_t>(m.data.size() / 2));
      h[24] = static_cast<uint8_t>(m.finetune & 15);
      h[25] = m.volume;
      put(h + 26, m.loop_start / 2);
      put(h + 28, m.loop_length / 2);
    }
    b[950] = static_cast<uint8_t>(order.size());
    b[951] = 127;
    for (size_t i = 0; i < order.size(); ++i) b[952 + i] = order[i];
    std::memcpy(&b[1080], signature.data(), 4);
    for (const ModCell& c : cells) {
      b.push_back(static_cast<uint8_t>((c.instrument & 0xF0) | (c.period >> 8)));
      b.push_back(static_cast<uint8_t>(c.period));
      b.push_back(static_cast<uint8_t>((c.instrument & 0x0F) << 4 | c.effect));
      b.push_back(c.parameter);
    }
    for (const ModSample& m : samples)
      for (int8_t v : m.data) b.push_back(static_cast<uint8_t>(v));
    return b;
  }
};

std::vector<uint8_t> Convert(const TestModule& mod, tools::ModuleImport* conversion = nullptr) {
  tools::ModuleImport local;
  tools::ModuleImport& c = conversion ? *conversion : local;
  c = tools::ImportModule(mod.Bytes());
  EXPECT_TRUE(c.ok) << c.error;
  return c.song;
}

// The entries of row `row` of the pattern at order position `position`, without the speed and
// tempo that open position 0.
std::vector<songfix::RowEntry> EntriesAt(const std::vector<uint8_t>& song, int position, int row) {
  const songfix::LoadedSong loaded = songfix::LoadSongBytes(song);
  EXPECT_TRUE(loaded.loaded) << loaded.reports;
  if (!loaded.loaded || position >= static_cast<int>(loaded.order.size())) return {};
  std::vector<songfix::RowEntry> entries = songfix::ReadRows(loaded.patterns[loaded.order[position]])[row];
  if (position == 0 && row == 0 && entries.size() >= 2 && entries[0].command == 15 && entries[1].command == 15)
    entries.erase(entries.begin(), entries.begin() + 2);
  return entries;
}

// Loads a song file as DATA.005 on a fresh machine, starts it and reads `rows` rows; `check`
// runs inside the machine afterwards.
void PlayRows(const std::vector<uint8_t>& song, int rows, const std::function<void()>& check) {
  pc::MachineConfig config;
  config.files["DATA.005"] = std::make_shared<const pc::FileBytes>(song);
  pc::Machine machine(config);
  machine.Run([&] {
    vx::ResetProgramState();
    vx::InitPlayer();
    vx::InitSongStore();
    vx::StartSound(0x220);
    vx::LoadSong("DATA.005");
    ASSERT_NE(vx::CurrentHeader, nullptr) << machine.host_reports();
    vx::StartSong(0, 0);
    for (int r = 0; r < rows; ++r) vx::DecodeRow();
    check();
    vx::StopSong();
    vx::StopSound();
    vx::FreeSong();
  });
}

TestModule TwoPatternModule() {
  TestModule mod("M.K.", 4, 2);
  mod.order = {0, 1, 0};
  ModSample looped;
  looped.data.assign(200, 0);
  for (int i = 0; i < 200; ++i) looped.data[i] = static_cast<int8_t>(i < 100 ? -128 : 127);
  looped.finetune = -1;
  looped.volume = 48;
  looped.loop_start = 40;
  looped.loop_length = 100;
  ModSample once;
  once.data = {0, 1, -1, 127, -128, 64};
  once.volume = 64;
  mod.samples = {looped, once};
  mod.At(0, 0, 0) = {428, 1, 0, 0};  // C-2
  mod.At(0, 0, 2) = {856, 2, 0, 0};  // C-1
  mod.At(0, 1, 1) = {214, 2, 0, 0};  // C-3
  mod.At(1, 0, 3) = {320, 1, 0, 0};  // G-2
  return mod;
}

TEST(ImportMod, HeaderOrderListAndInstrumentsCarryTheModule) {
  tools::ModuleImport c;
  const std::vector<uint8_t> file = Convert(TwoPatternModule(), &c);
  EXPECT_EQ(c.format, "MOD, 4 channels");
  PlayRows(file, 0, [&] {
    ASSERT_NE(vx::CurrentHeader, nullptr);
    // Position 0 opens with the module's speed and tempo, so its pattern is one of its own.
    EXPECT_EQ(+vx::CurrentHeader->last_pattern, 2);
    EXPECT_EQ(+vx::CurrentHeader->last_channel, 3);
    EXPECT_EQ(+vx::CurrentHeader->instrument_count, 2) << "the two samples that the song plays";
    EXPECT_EQ(vx::ChannelBound, 3);
    const uint8_t expected_order[] = {0, 1, 2, 255, 255};
    EXPECT_EQ(0, std::memcmp(vx::CurrentOrderList->entries, expected_order, sizeof expected_order));
    EXPECT_EQ(0, std::memcmp(vx::PatternTable[0].rows, "\x80\x0F\x06\x80\x0F\x7D", 6)) << "speed 6, tempo 125";
    const vx::InstrumentEntry& one = vx::InstrumentTable[1];
    ASSERT_NE(one.record, nullptr);
    EXPECT_EQ(+one.record->sample_length, 140u) << "nothing behind the loop's end";
    EXPECT_EQ(+one.record->loop_start, 40u);
    EXPECT_EQ(+one.record->loop_length, 100);
    EXPECT_EQ(+one.record->default_volume, 48);
    EXPECT_EQ(+one.record->c2_rate, std::lround(8363 * std::exp2(-1.0 / 96)));
    EXPECT_EQ(one.sample[0], 0x00);    // signed -128
    EXPECT_EQ(one.sample[139], 0xFF);  // signed 127
    const vx::InstrumentEntry& two = vx::InstrumentTable[2];
    ASSERT_NE(two.record, nullptr);
    EXPECT_EQ(+two.record->default_volume, 64);
    EXPECT_EQ(+two.record->c2_rate, 8363);
    const uint8_t unsigned_form[] = {0x80, 0x81, 0x7F, 0xFF, 0x00, 0xC0};
    ASSERT_EQ(two.sample_bytes, 6u);
    EXPECT_EQ(0, std::memcmp(two.sample, unsigned_form, 6));
  });
  EXPECT_TRUE(c.losses.empty()) << tools::LossList(c.losses);
}

TEST(ImportMod, PlayedRowsStartTheirNotes) {
  const std::vector<uint8_t> file = Convert(TwoPatternModule());
  PlayRows(file, 1, [] {
    EXPECT_EQ(vx::Channels[0].note, 49);
    EXPECT_EQ(vx::Channels[0].instrument, 1);
    EXPECT_EQ(vx::Channels[0].period, 428);
    EXPECT_EQ(vx::Channels[2].note, 37);
    EXPECT_EQ(vx::Channels[2].instrument, 2);
    EXPECT_EQ(vx::Channels[1].note, 0);  // its note comes on row 1
  });
  PlayRows(file, 2, [] { EXPECT_EQ(vx::Channels[1].note, 61); });
  // The 65th row is row 0 of pattern 1, at order position 1.
  PlayRows(file, 65, [] {
    EXPECT_EQ(vx::Position, 1);
    EXPECT_EQ(vx::Channels[3].note, 54);
    EXPECT_EQ(vx::Channels[3].period, 320);
  });
}

TEST(ImportMod, PatternBreakRowIsDecimal) {
  TestModule mod = TwoPatternModule();
  mod.At(0, 0, 1) = {0, 0, 0xD, 0x15};  // break to row 15 of the next pattern
  mod.At(1, 15, 0) = {254, 2, 0, 0};
  const std::vector<uint8_t> file = Convert(mod);
  PlayRows(file, 2, [] {
    EXPECT_EQ(vx::Position, 1);
    EXPECT_EQ(vx::Channels[0].note, 58);  // period 254, read from row 15
    EXPECT_EQ(vx::Row, 16);
  });
}

// The converted command of one module effect, read from the packed row data.
struct EffectCase {
  uint8_t effect, parameter;
  int command;  // -1: no command
  int converted_parameter;
  const char* loss;  // a part of the warning, or nullptr
};

// Jumps and breaks act on the whole row: they come as an entry of their own, on channel 0.
bool IsFlow(int command) { return command == 11 || command == 13; }

TEST(ImportMod, EffectsBecomeRowCommands) {
  const EffectCase cases[] = {
      {0x0, 0x00, -1, 0, nullptr},        {0x0, 0x37, 0, 0x73, nullptr},      {0x1, 0x00, -1, 0, nullptr},
      {0x1, 0x05, 1, 0x05, nullptr},      {0x2, 0x10, 2, 0x10, nullptr},      {0x3, 0x20, 3, 0x20, nullptr},
      {0x3, 0xFF, 3, 0xFE, "portamento"}, {0x4, 0x46, 4, 0x46, nullptr},      {0x5, 0x02, 5, 0x02, nullptr},
      {0x6, 0x30, 6, 0x30, nullptr},      {0x7, 0x44, -1, 0, "tremolo"},      {0x9, 0x08, 9, 0x08, nullptr},
      {0xA, 0x00, -1, 0, nullptr},        {0xA, 0x0F, 10, 0x0F, nullptr},     {0xB, 0x02, 11, 0x00, nullptr},
      {0xC, 0x99, 12, 64, nullptr},       {0xD, 0x15, 13, 15, nullptr},       {0xD, 0x70, 13, 0, nullptr},
      {0xE, 0x13, 14, 0x13, nullptr},     {0xE, 0x62, -1, 0, "pattern loop"}, {0xE, 0x90, -1, 0, nullptr},
      {0xE, 0x93, 14, 0x93, nullptr},     {0xE, 0xC0, 12, 0, nullptr},        {0xE, 0xC2, 14, 0xC2, nullptr},
      {0xE, 0xD0, -1, 0, nullptr},        {0xE, 0xE3, 14, 0xE3, nullptr},     {0xF, 0x00, -1, 0, "F00"},
      {0xF, 0x1F, 15, 0x1F, nullptr},     {0xF, 0x20, 15, 0x20, "below 46"},  {0xF, 0x7D, 15, 0x7D, nullptr},
  };
  for (const EffectCase& e : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "effect " << int(e.effect) << " parameter " << int(e.parameter));
    TestModule mod("M.K.", 4, 1);
    mod.samples = {ModSample{std::vector<int8_t>(64, 20)}};
    for (int channel = 0; channel < 4; ++channel) mod.At(0, 5, channel) = {428, 1, 0, 0};  // all four keep their place
    mod.At(0, 0, 2) = {0, 0, e.effect, e.parameter};
    tools::ModuleImport c;
    const std::vector<songfix::RowEntry> entries = EntriesAt(Convert(mod, &c), 0, 0);
    if (e.command < 0) {
      EXPECT_TRUE(entries.empty()) << "row 0 holds nothing";
    } else {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].channel, IsFlow(e.command) ? 0 : 2);
      EXPECT_EQ(entries[0].note, -1);
      EXPECT_EQ(entries[0].command, e.command);
      EXPECT_EQ(entries[0].parameter, e.converted_parameter);
    }
    std::string warning;
    for (const std::string& item : c.losses) warning += item + "; ";
    if (e.loss)
      EXPECT_NE(warning.find(e.loss), std::string::npos) << warning;
    else
      EXPECT_TRUE(warning.empty()) << warning;
  }
}

TEST(ImportMod, NearestNoteOfAPeriod) {
  // Periods beyond the module library's range (7000, 6848) are no notes to it.
  const std::pair<uint16_t, int> cases[] = {{0, -1},    {428, 49}, {856, 37},  {430, 49}, {415, 50},
                                            {7000, -1}, {113, 72}, {6848, -1}, {1712, 25}};
  for (const auto& [period, note] : cases) {
    TestModule mod("M.K.", 4, 1);
    mod.samples = {ModSample{std::vector<int8_t>(64, 20)}};
    mod.At(0, 1, 0) = {period, 1, 0, 0};
    const std::vector<songfix::RowEntry> entries = EntriesAt(Convert(mod), 0, 1);
    EXPECT_EQ(entries.empty() ? -1 : entries[0].note, note) << period;
  }
}

TEST(ImportMod, SixChannelModulePlaysItsSixthChannel) {
  TestModule mod("6CHN", 6, 1);
  mod.samples = {ModSample{std::vector<int8_t>(64, 20)}};
  mod.At(0, 0, 5) = {428, 1, 0, 0};
  mod.At(0, 1, 3) = {428, 1, 0, 0};
  const std::vector<uint8_t> file = Convert(mod);
  // Channels without notes take no place: the fourth and sixth become the first two.
  PlayRows(file, 1, [] {
    EXPECT_EQ(+vx::CurrentHeader->last_channel, 1);
    EXPECT_EQ(vx::Channels[1].note, 49);
    EXPECT_EQ(vx::Channels[1].instrument, 1);
  });
  PlayRows(file, 2, [] { EXPECT_EQ(vx::Channels[0].note, 49); });
}

// The module library reads at most 32 channels of a MOD; wider modules are the XM and IT
// tests' part.
TEST(ImportMod, ChannelsBeyondTheCardsVoicesKeepTheirSongCommands) {
  TestModule mod("32CH", 32, 2);
  mod.order = {0, 1};
  mod.samples = {ModSample{std::vector<int8_t>(64, 20)}};
  for (int c = 0; c < 32; ++c) mod.At(0, 1, c) = {428, 1, 0, 0};
  mod.At(0, 0, 31) = {428, 1, 0xD, 0x10};  // a note that cannot sound, and a break to row 10
  tools::ModuleImport c;
  const std::vector<uint8_t> file = Convert(mod, &c);
  EXPECT_EQ(tools::LossList(c.losses), "notes on channels 15 to 32, which the card's 14 voices do not play x18");
  PlayRows(file, 1, [] {
    EXPECT_EQ(+vx::CurrentHeader->last_channel, 31);
    EXPECT_EQ(vx::Position, 1);
    EXPECT_EQ(vx::Row, 10);
    EXPECT_EQ(vx::Channels[31].note, 0);
  });
}

// A cell has room for sample numbers up to 255; ProTracker-style players ignore those above
// 31, and the channel's note plays on with the sample it has.
TEST(ImportMod, SampleNumbersAbove31AreIgnoredAndCounted) {
  TestModule mod = TwoPatternModule();
  mod.order = {0};
  mod.At(0, 4, 0) = {428, 40, 0, 0};   // plays with sample 1, the channel's
  mod.At(0, 8, 0) = {0, 200, 0, 0};    // alone: nothing
  mod.At(0, 12, 0) = {320, 0, 0, 0};   // still sample 1
  mod.At(0, 16, 3) = {428, 99, 0, 0};  // a channel without a sample yet: no note
  tools::ModuleImport c;
  const std::vector<uint8_t> file = Convert(mod, &c);
  EXPECT_EQ(tools::LossList(c.losses),
            "cells with sample numbers above 31 (ignored, as ProTracker does) x3, notes without a sample (dropped) x1");
  const std::pair<int, int> rows[] = {{4, 49}, {8, -1}, {12, 54}, {16, -1}};
  for (const auto& [row, note] : rows) {
    const std::vector<songfix::RowEntry> entries = EntriesAt(file, 0, row);
    ASSERT_EQ(entries.size(), note < 0 ? 0u : 1u) << "row " << row;
    if (note < 0) continue;
    EXPECT_EQ(entries[0].channel, 0);
    EXPECT_EQ(entries[0].note, note) << "row " << row;
    EXPECT_EQ(entries[0].instrument, 0) << "row " << row << ": the instrument stays";
  }
  PlayRows(file, 5, [] {
    EXPECT_EQ(vx::Channels[0].note, 49);
    EXPECT_EQ(vx::Channels[0].instrument, 1);
  });
}

TEST(ImportMod, SignaturesOfTheFamily) {
  const std::pair<const char*, int> cases[] = {{"M.K.", 4}, {"M!K!", 4},  {"FLT4", 4}, {"8CHN", 8},
                                               {"2CHN", 2}, {"12CH", 12}, {"32CH", 32}};
  for (const auto& [signature, channels] : cases) {
    TestModule mod(signature, channels, 1);
    const tools::ModuleImport c = tools::ImportModule(mod.Bytes());
    ASSERT_TRUE(c.ok) << signature << ": " << c.error;
    EXPECT_EQ(c.format, "MOD, " + std::to_string(channels) + " channels") << signature;
  }
}

class ImportModCommand : public ::testing::Test {
 protected:
  // Runs the command on a module file; returns the exit code and keeps standard error.
  int Run(const std::vector<uint8_t>& module) {
    toolfix::WriteBytes(dir_ / "in.mod", module);
    testing::internal::CaptureStderr();
    const int code = tools::RunImport("import-mod", {(dir_ / "in.mod").string(), (dir_ / "out.vxs").string()});
    stderr_ = testing::internal::GetCapturedStderr();
    return code;
  }
  toolfix::ScratchDir dir_;
  std::string stderr_;
};

TEST_F(ImportModCommand, WritesTheSongFileAndOneWarningLine) {
  TestModule mod = TwoPatternModule();
  mod.At(0, 3, 0) = {0, 0, 0x7, 0x11};
  mod.At(0, 4, 0) = {0, 0, 0xE, 0x61};
  ASSERT_EQ(Run(mod.Bytes()), 0) << stderr_;
  EXPECT_EQ(toolfix::ReadBytes(dir_ / "out.vxs"), Convert(mod));
  EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
  EXPECT_NE(stderr_.find("in.mod (MOD, 4 channels)"), std::string::npos);
  // Pattern 0 plays twice: each time is counted.
  EXPECT_NE(stderr_.find("tremolo x2"), std::string::npos) << stderr_;
  EXPECT_NE(stderr_.find("pattern loops x2"), std::string::npos) << stderr_;
}

TEST_F(ImportModCommand, RefusesWhatTheModuleLibraryCannotRead) {
  const std::vector<uint8_t> whole = TwoPatternModule().Bytes();
  struct Case {
    std::vector<uint8_t> bytes;
    int code;
    const char* message;  // after "in.mod: ", or nullptr
  };
  std::vector<uint8_t> foreign = whole;
  const std::string tag = "XYZW";
  std::copy(tag.begin(), tag.end(), foreign.begin() + 1080);
  std::vector<uint8_t> no_length = whole;
  no_length[950] = 0;
  const Case cases[] = {
      // The library plays what there is of a module short of its last sample byte.
      {std::vector<uint8_t>(whole.begin(), whole.end() - 1), 0, nullptr},
      {std::vector<uint8_t>(whole.begin(), whole.begin() + 1084 + 100), 1,
       "the module library cannot read it: the file is damaged or cut short"},
      {std::vector<uint8_t>(whole.begin(), whole.begin() + 600), 1,
       "the module library cannot read it: not a format it knows"},
      {foreign, 1, "the module library cannot read it: not a format it knows"},
      {{}, 1, "the module library cannot read it: the file is empty"},
      {no_length, 0, nullptr},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "out.vxs");
    EXPECT_EQ(Run(c.bytes), c.code);
    if (c.message) {
      EXPECT_NE(stderr_.find(std::string("in.mod: ") + c.message), std::string::npos) << stderr_;
      EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
    }
    EXPECT_EQ(std::filesystem::exists(dir_ / "out.vxs"), c.code == 0);
  }
}

}  // namespace
