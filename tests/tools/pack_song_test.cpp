// The structural check of song files: a sound file passes, each kind of damage is named.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "tools/pack_fault.h"
#include "tools/song_check.h"
#include "tools/song_writer.h"

namespace {

// Two channels, one pattern, one looped instrument; the row holds one entry of every kind.
tools::SongImage Song() {
  tools::SongImage song = tools::NewSong("check");
  song.header.last_channel = 1;
  song.order.entries[0] = 0;
  // Byte 1 is the note, byte 2 the instrument, byte 3 the volume, byte 4 the command and byte 5
  // its value. These are the offsets the damage cases below overwrite.
  std::vector<uint8_t> rows = {0xE1, 49, 1, 40, 15, 6, 0};  // channel 1: note, volume, speed 6
  // After the entry's closing 0 come 63 more zero bytes for the rest of the pattern. RowsCutShort
  // cuts this 71-byte vector to 40 bytes.
  rows.resize(rows.size() + 63, 0);
  song.patterns.push_back(rows);
  tools::SongInstrument ins;
  ins.record.c2_rate = 8363;
  ins.record.default_volume = 64;
  // Loop start 10 plus length 90 ends exactly at the 100th sample byte, the longest loop that
  // passes. LoopPastTheSample makes it one byte longer.
  ins.record.loop_start = 10;
  ins.record.loop_length = 90;
  ins.sample.assign(100, 0x80);
  song.instruments.push_back(ins);
  return song;
}

// Returns the fault's description, or "" when the check passes. Any exception other than PackFault
// escapes and fails the test.
std::string Fault(const std::vector<uint8_t>& bytes) {
  try {
    tools::CheckSongFile("s.vxs", bytes);
  } catch (const tools::PackFault& fault) {
    return fault.Describe();
  }
  return "";
}

TEST(PackSong, ASoundSongPasses) { EXPECT_EQ(Fault(tools::SongFileBytes(Song())), ""); }

struct Damage {
  const char* name;
  std::function<void(tools::SongImage&)> spoil;
  const char* message;
};

class PackSongRefuses : public ::testing::TestWithParam<Damage> {};

TEST_P(PackSongRefuses, NamingTheFault) {
  tools::SongImage song = Song();
  GetParam().spoil(song);
  const std::string message = Fault(tools::SongFileBytes(song));
  EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
  // rfind at position 0 is a prefix test: every fault must open with the file name and the byte
  // where it was found.
  EXPECT_EQ(message.rfind("s.vxs: byte ", 0), 0u) << message;
}

// Each case spoils one field of the sound song, and its message only has to appear somewhere in
// the description. Order entry 255 is the end marker: putting it in entry 0 empties the order, and
// filling all 256 entries with 0 leaves no marker. Channel 1 is used by the row, so a last channel
// of 0 excludes it. Volumes above 64 and commands above 15 are refused.
INSTANTIATE_TEST_SUITE_P(
    Songs, PackSongRefuses,
    ::testing::Values(
        Damage{"MissingPattern", [](tools::SongImage& s) { s.order.entries[1] = 1; }, "names pattern 1"},
        Damage{"NoEndMarker", [](tools::SongImage& s) { std::fill_n(s.order.entries, 256, 0); }, "no end marker"},
        Damage{"EmptyOrder", [](tools::SongImage& s) { s.order.entries[0] = 255; }, "the order list is empty"},
        Damage{"NoteBeyond96", [](tools::SongImage& s) { s.patterns[0][1] = 97; }, "row 0: note 97"},
        Damage{"ChannelBeyondTheLast", [](tools::SongImage& s) { s.header.last_channel = 0; },
               "channel 1 beyond the last channel 0"},
        Damage{"UnknownInstrument", [](tools::SongImage& s) { s.patterns[0][2] = 2; }, "instrument 2 beyond"},
        Damage{"LoudVolume", [](tools::SongImage& s) { s.patterns[0][3] = 65; }, "volume 65"},
        Damage{"CommandBeyond15", [](tools::SongImage& s) { s.patterns[0][4] = 16; }, "command 16"},
        Damage{"RowsCutShort", [](tools::SongImage& s) { s.patterns[0].resize(40); },
               "runs past the pattern's row data"},
        Damage{"LoopPastTheSample", [](tools::SongImage& s) { s.instruments[0].record.loop_length = 91; },
               "the loop ends beyond the sample"},
        Damage{"DefaultVolume", [](tools::SongImage& s) { s.instruments[0].record.default_volume = 65; },
               "default volume"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackSong, AFileCutShortIsRefused) {
  std::vector<uint8_t> bytes = tools::SongFileBytes(Song());
  // 300 bytes end inside the header and the 256-entry order list, so the check stops there before
  // it reaches any pattern.
  bytes.resize(300);
  EXPECT_NE(Fault(bytes).find("the header and order list runs past the end"), std::string::npos);
}

// A song beyond what the file's counts and positions can hold is refused rather than written
// with its numbers cut short.
TEST(PackSong, ASongBeyondTheFormatIsNotWritten) {
  tools::SongImage song = Song();
  // 257 patterns are more than the file's counts can hold, so SongFileBytes throws rather than
  // writing a cut-down number. At 256 the same song is written.
  song.patterns.resize(257, song.patterns[0]);
  EXPECT_THROW(tools::SongFileBytes(song), std::invalid_argument);
  song.patterns.resize(256);
  EXPECT_NO_THROW(tools::SongFileBytes(song));
}

}  // namespace
