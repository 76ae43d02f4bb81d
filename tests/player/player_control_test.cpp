// The main program's controls of the player: start, stop, and new row data while playing.
#include "player/player_control.h"

#include <gtest/gtest.h>

#include "tiny_song.h"

namespace {

using Strings = std::vector<std::string>;
using tiny::Pattern;
using tiny::Stop;

// Row r sets the volume of channel 0 to 63 - r.
std::vector<uint8_t> ReversedRows() {
  // Sixty-four rows in order; against tiny::NumberedRows, where row r sets volume r, a read of row
  // 20 tells the two apart: 43 here, 20 there.
  std::vector<uint8_t> bytes;
  for (int r = 0; r < 64; ++r) {
    auto row = tiny::Row({tiny::Volume(0, 63 - r)});
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  return bytes;
}

class PlayerControl : public tiny::PlayerTest {};

// Start(1, 10) points at row 10 of the pattern at position 1; as tiny::NumberedRows sets the
// volume to the row number, the volume 10 after DecodeRow shows the cursor is at that row.
TEST_F(PlayerControl, StartSongPlacesTheCursorAtTheRowOfThePosition) {
  song.SetPattern(0, Pattern({}));
  song.SetPattern(1, tiny::NumberedRows());
  song.Order({0, 1});
  Start(1, 10);
  EXPECT_EQ(vx::PlayingFlag.load(), 1);
  EXPECT_EQ(vx::Position, 1);
  EXPECT_EQ(vx::Row, 10);
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].volume, 10);
}

// Position 4 lies past the one-entry order list; the start falls back to position 0 but keeps row
// 2.
TEST_F(PlayerControl, StartSongAtAnEndMarkerStartsAtPosition0) {
  song.SetPattern(3, tiny::NumberedRows());
  song.Order({3});
  Start(4, 2);
  EXPECT_EQ(vx::Position, 0);
  EXPECT_EQ(vx::Row, 2);
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].volume, 2);
}

// Both an empty order list and a pattern without rows leave RowCursor null while PlayingFlag is
// still 1, and DecodeRow then sends no voice ops and leaves Row at 0.
TEST_F(PlayerControl, StartSongWithoutOrderListOrRowsPlaysNothing) {
  vx::StartSong(0, 0);
  EXPECT_EQ(vx::RowCursor, nullptr);
  EXPECT_EQ(vx::PlayingFlag.load(), 1);
  song.Order({5});  // pattern 5 has no rows
  Start(0, 0);
  EXPECT_EQ(vx::RowCursor, nullptr);
  vx::DecodeRow();
  EXPECT_EQ(Ops(), Strings{});
  EXPECT_EQ(vx::Row, 0);
}

// The stale TickCounter of 4 does not carry over: the first tick after Start decodes nothing, the
// second decodes row 0 and returns the counter to 0 with BusyFlag clear.
TEST_F(PlayerControl, TheFirstRowComesOnTheNextRowTick) {
  song.SetPattern(0, tiny::NumberedRows());
  song.Order({0});
  vx::TickCounter = 4;
  Start();
  vx::PlayerTick();
  EXPECT_EQ(vx::Row, 0);
  vx::PlayerTick();
  EXPECT_EQ(vx::Row, 1);
  EXPECT_EQ(vx::TickCounter, 0);
  EXPECT_EQ(vx::BusyFlag.load(), 0);
}

// The bound is inclusive: 7 stops voices 0 through 7, eight stops in all.
TEST_F(PlayerControl, StopSongStopsTheVoicesUpToTheChannelBound) {
  song.SetPattern(0, tiny::NumberedRows());
  song.Order({0});
  Start();
  vx::ChannelBound = 7;
  vx::StopSong();
  EXPECT_EQ(vx::PlayingFlag.load(), 0);
  EXPECT_EQ(Ops(), (Strings{Stop(0), Stop(1), Stop(2), Stop(3), Stop(4), Stop(5), Stop(6), Stop(7)}));
  // Ticks go on but do no player work.
  vx::PlayerTick();
  EXPECT_EQ(vx::TickCounter, 0);
  EXPECT_EQ(Ops(), Strings{});
}

// The cursor keeps its row across the swap, so the next DecodeRow reads row 20 of the new data:
// volume 63 - 20 = 43.
TEST_F(PlayerControl, NewRowsOfThePlayingPatternContinueAtTheSameRow) {
  song.SetPattern(0, tiny::NumberedRows());
  song.SetPattern(1, Pattern({}));
  song.Order({0, 1});
  Start();
  for (int i = 0; i < 20; ++i) vx::DecodeRow();
  ASSERT_EQ(vx::Row, 20);
  const std::vector<uint8_t> replacement = ReversedRows();
  vx::RegisterPatternRows(0, replacement.data(), static_cast<uint16_t>(replacement.size()));
  EXPECT_EQ(vx::PatternRowTable[0].rows, replacement.data());
  EXPECT_EQ(vx::Row, 20);
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].volume, 63 - 20);
  vx::ForgetPatternRows(0);
  EXPECT_EQ(vx::PatternRowTable[0].rows, nullptr);
}

// Registering rows of pattern 1 while pattern 0 plays only updates the table; the decode goes on
// in the old rows, giving volume 20.
TEST_F(PlayerControl, NewRowsOfAnotherPatternOrWhileStoppedOnlyUpdateTheTable) {
  song.SetPattern(0, tiny::NumberedRows());
  song.SetPattern(1, Pattern({}));
  song.Order({0, 1});
  Start();
  for (int i = 0; i < 20; ++i) vx::DecodeRow();
  const std::vector<uint8_t> replacement = ReversedRows();
  vx::RegisterPatternRows(1, replacement.data(), static_cast<uint16_t>(replacement.size()));
  EXPECT_EQ(vx::PatternRowTable[1].rows, replacement.data());
  vx::DecodeRow();
  EXPECT_EQ(vx::Channels[0].volume, 20);
  vx::PlayingFlag = 0;
  vx::RegisterPatternRows(0, replacement.data(), static_cast<uint16_t>(replacement.size()));
  EXPECT_EQ(vx::PatternRowTable[0].rows, replacement.data());
  EXPECT_EQ(vx::PlayingFlag.load(), 0);
  EXPECT_EQ(vx::Row, 21);
  // The table holds pointers into the local replacement vector, so both entries are cleared before
  // it goes out of scope.
  vx::PatternRowTable[0] = {};
  vx::PatternRowTable[1] = {};
}

// InitPlayer clears registered rows and channel fields alike, here entry 9 of the table and fields
// of channels 0 and 32.
TEST_F(PlayerControl, InitPlayerClearsTheChannelsAndTheTable) {
  static const uint8_t rows[1] = {0};
  vx::RegisterPatternRows(9, rows, 1);
  vx::Channels[32].period = 77;
  vx::Channels[0].vibrato_position = 5;
  vx::InitPlayer();
  EXPECT_EQ(vx::PatternRowTable[9].rows, nullptr);
  EXPECT_EQ(vx::Channels[32].period, 0);
  EXPECT_EQ(vx::Channels[0].vibrato_position, 0);
}

}  // namespace
