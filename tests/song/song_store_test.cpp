// The song store: the default song, release, and the set operations' hand-over to the player
// and the card.
#include "song/song_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/machine.h"
#include "platform/dos.h"
#include "player/player_control.h"
#include "player/row_decoder.h"
#include "shell/program_state.h"
#include "sound/gf1_driver.h"
#include "sound/sample_memory.h"
#include "support/song_file_fixture.h"

namespace {

class SongStore : public testing::Test {
 protected:
  // Free memory is sampled after the program state is reset but before InitSongStore builds the
  // default song, so free_at_start_ is the figure for an empty store; FreeSong is later expected
  // to bring memory back to exactly this value.
  SongStore() : machine_(Config()), scope_(machine_) {
    vx::ResetProgramState();
    free_at_start_ = platform::MemoryFree();
    vx::InitSongStore();
  }

  // Port recording is switched on so a test can clear the trace and then check that an operation
  // wrote nothing to the card.
  static pc::MachineConfig Config() {
    pc::MachineConfig config;
    config.record_ports = true;
    return config;
  }

  // Blocks, rows, records and samples come from platform::MemoryAllocate because the store
  // releases what it is handed, and the tests count the returned bytes with platform::MemoryFree.
  static vx::PatternBlock* NewBlock(uint16_t length) {
    auto* block = static_cast<vx::PatternBlock*>(platform::MemoryAllocate(sizeof(vx::PatternBlock)));
    std::memcpy(block->magic, "KWVp", 4);
    block->length = length;
    return block;
  }

  static uint8_t* NewRows(uint16_t length, uint8_t fill = 0) {
    auto* rows = static_cast<uint8_t*>(platform::MemoryAllocate(length));
    std::memset(rows, fill, length);
    return rows;
  }

  // The record's sample_length and the entry's sample_bytes are both set from sample_bytes, so the
  // record and its block agree; a loop_length of 0 yields loop mode 0, as in the loop-mode test of
  // the sample memory.
  static vx::InstrumentEntry NewInstrument(uint32_t sample_bytes, int32_t loop_length = 0) {
    vx::InstrumentEntry entry;
    entry.record = static_cast<vx::InstrumentRecord*>(platform::MemoryAllocate(sizeof(vx::InstrumentRecord)));
    entry.record->sample_length = sample_bytes;
    entry.record->loop_length = loop_length;
    entry.sample = static_cast<uint8_t*>(platform::MemoryAllocate(sample_bytes));
    entry.sample_bytes = sample_bytes;
    return entry;
  }

  static vx::SongHeader* NewHeader(uint16_t last_channel) {
    auto* header = static_cast<vx::SongHeader*>(platform::MemoryAllocate(sizeof(vx::SongHeader)));
    header->last_channel = last_channel;
    return header;
  }

  // scope_ is built from machine_, so machine_ must stay declared first: members are initialised
  // in declaration order.
  pc::Machine machine_;
  pc::MachineScope scope_;
  uint32_t free_at_start_ = 0;
};

TEST_F(SongStore, TheDefaultSongIsAnEmptyPatternZeroThatThePlayerDoesNotKnow) {
  ASSERT_NE(vx::CurrentHeader, nullptr);
  std::vector<uint8_t> header(80, 0);
  std::memcpy(header.data(), "KWVh", 4);
  std::memcpy(header.data() + 36, "Quorbex000", 10);
  const uint16_t words[] = {1, 1, 1, 0, 125, 6, 64, 64};
  // Put16 writes the eight words at offsets 46, 48 and so on up to 60, so they cover bytes 46 to
  // 61; everything else apart from the magic and the name stays zero.
  for (int i = 0; i < 8; ++i) songfix::Put16(header, 46 + 2 * i, words[i]);
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(vx::CurrentHeader),
                                 reinterpret_cast<uint8_t*>(vx::CurrentHeader) + 80),
            header);

  ASSERT_NE(vx::CurrentOrderList, nullptr);
  EXPECT_EQ(std::memcmp(vx::CurrentOrderList->magic, "KWVp", 4), 0);
  EXPECT_EQ(vx::CurrentOrderList->entries[0], 0);
  // Only entry 0 of the 256 differs from 255, and it names pattern 0, the one pattern the default
  // song holds.
  for (int i = 1; i < 256; ++i) ASSERT_EQ(vx::CurrentOrderList->entries[i], 255) << i;

  const vx::PatternEntry& pattern = vx::PatternTable[0];
  ASSERT_NE(pattern.block, nullptr);
  EXPECT_EQ(std::memcmp(pattern.block->magic, "KWVp", 4), 0);
  EXPECT_EQ(pattern.block->length, 65);
  ASSERT_NE(pattern.rows, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(pattern.rows, pattern.rows + 65), std::vector<uint8_t>(65, 0));
  // Checks start at 1 because entry 0 is the default pattern; instrument 0 is a number the store
  // ignores, as FreeInstrument(0) shows at the end.
  for (int n = 1; n < 256; ++n) ASSERT_EQ(vx::PatternTable[n].block, nullptr) << n;
  for (int n = 1; n < 256; ++n) ASSERT_EQ(vx::InstrumentTable[n].record, nullptr) << n;

  // Not registered and no header passed on: starting it plays nothing.
  EXPECT_EQ(vx::PatternRowTable[0].rows, nullptr);
  EXPECT_EQ(vx::ChannelBound, 32);
}

TEST_F(SongStore, FreeSongReleasesEverythingAndTwiceIsHarmless) {
  vx::SetPattern(3, NewBlock(20), NewRows(20));
  vx::SetInstrument(2, NewInstrument(100), true);
  vx::SetInstrument(5, NewInstrument(7), true);
  // The uploads moved the card address off 0, so its return to 0 after FreeSong is a real reset
  // and not just the starting value.
  ASSERT_NE(vx::NextCardAddress, 0);

  vx::FreeSong();
  EXPECT_EQ(vx::CurrentHeader, nullptr);
  EXPECT_EQ(vx::CurrentOrderList, nullptr);
  for (int n = 0; n < 256; ++n) ASSERT_EQ(vx::PatternTable[n].block, nullptr) << n;
  for (int n = 1; n < 256; ++n) ASSERT_EQ(vx::InstrumentTable[n].record, nullptr) << n;
  EXPECT_EQ(vx::NextCardAddress, 0);
  EXPECT_EQ(vx::PatternRowTable[3].rows, nullptr);  // released rows are never read again
  // Memory back at the baseline means FreeSong released the default song as well as every block,
  // row buffer, record and sample the helpers handed over.
  EXPECT_EQ(platform::MemoryFree(), free_at_start_);
  // The card keeps its places until the next song's uploads.
  EXPECT_EQ(vx::SampleSlot[2].length, 100);

  // A second FreeSong on an already empty store must neither release anything again nor change the
  // free count.
  vx::FreeSong();
  EXPECT_EQ(vx::CurrentHeader, nullptr);
  EXPECT_EQ(platform::MemoryFree(), free_at_start_);
}

TEST_F(SongStore, SetInstrumentOnAnOccupiedEntryReleasesTheOldOne) {
  vx::SetInstrument(4, NewInstrument(1000), true);
  // This is measured with the first instrument held, so the expected figure is this value minus
  // the second entry's allocations plus the first entry's.
  const uint32_t free_with_first = platform::MemoryFree();
  const vx::InstrumentEntry second = NewInstrument(10, 8);
  vx::SetInstrument(4, second, true);

  EXPECT_EQ(vx::InstrumentTable[4].record, second.record);
  EXPECT_EQ(vx::InstrumentTable[4].sample, second.sample);
  // The first record and its 1000 sample bytes are back; the second's 77 + 10 are in use.
  EXPECT_EQ(platform::MemoryFree(), free_with_first - (77 + 10) + (77 + 1000));
  // The first upload left the running card address at 0 + 1000 + 148 = 1148; rounded down to a
  // multiple of 16 that gives 1136, the second sample's start.
  EXPECT_EQ(vx::SampleSlot[4].start, 1136);  // uploaded behind the first
  // A loop length of 8 gives loop mode 1, while lengths of 2 or less give 0 in the loop-mode test.
  EXPECT_EQ(vx::SampleSlot[4].loop_mode, 1);
}

TEST_F(SongStore, SetInstrumentWithoutUploadOnlyRefreshesTheLoop) {
  vx::SetInstrument(1, NewInstrument(64), true);
  machine_.ClearPortTrace();
  const int32_t next = vx::NextCardAddress;
  vx::SetInstrument(1, NewInstrument(32, 16), false);
  // With the upload flag false, the trace stays empty and the card address stays where the first
  // upload left it, while the slot still takes the new record's length and loop mode.
  EXPECT_TRUE(machine_.port_trace().empty());
  EXPECT_EQ(vx::NextCardAddress, next);
  EXPECT_EQ(vx::SampleSlot[1].length, 32);
  EXPECT_EQ(vx::SampleSlot[1].loop_mode, 1);
  // The start is still 0, where the first upload placed the 64-byte sample.
  EXPECT_EQ(vx::SampleSlot[1].start, 0);
}

TEST_F(SongStore, SetPatternRegistersTheRowsAndTheirLength) {
  uint8_t* rows = NewRows(40, 0x21);
  vx::SetPattern(9, NewBlock(40), rows);
  EXPECT_EQ(vx::PatternTable[9].rows, rows);
  // Besides the store's own table, the rows pointer and the block's length are registered in the
  // player's PatternRowTable.
  EXPECT_EQ(vx::PatternRowTable[9].rows, rows);
  EXPECT_EQ(vx::PatternRowTable[9].length, 40);
}

TEST_F(SongStore, SetPatternWithNoBlockEmptiesTheEntryAndRegistersNothing) {
  vx::SetPattern(9, NewBlock(40), NewRows(40));
  const uint32_t free_with_pattern = platform::MemoryFree();
  vx::SetPattern(9, nullptr, nullptr);
  EXPECT_EQ(vx::PatternTable[9].block, nullptr);
  EXPECT_EQ(vx::PatternTable[9].rows, nullptr);
  EXPECT_EQ(vx::PatternRowTable[9].rows, nullptr);
  // The released block accounts for 10 bytes and its 40 rows for the rest.
  EXPECT_EQ(platform::MemoryFree(), free_with_pattern + 10 + 40);
}

TEST_F(SongStore, SetPatternWithTheSameBlockKeepsIt) {
  vx::PatternBlock* block = NewBlock(12);
  uint8_t* rows = NewRows(12, 0x41);
  vx::SetPattern(2, block, rows);
  const uint32_t free_before = platform::MemoryFree();
  // Handing over the pointers already held must not release them: free memory is unchanged and the
  // rows are still readable afterwards.
  vx::SetPattern(2, block, rows);
  EXPECT_EQ(platform::MemoryFree(), free_before);
  EXPECT_EQ(vx::PatternTable[2].rows[11], 0x41);
  EXPECT_EQ(vx::PatternRowTable[2].rows, rows);
}

TEST_F(SongStore, ClearPatternReleasesTheRowsAndThePlayerForgetsThem) {
  vx::SetPattern(0, NewBlock(65), NewRows(65));
  vx::ClearPattern(0);
  EXPECT_EQ(vx::PatternTable[0].block, nullptr);
  EXPECT_EQ(vx::PatternRowTable[0].rows, nullptr);
  // The player's length is zeroed along with its rows pointer.
  EXPECT_EQ(vx::PatternRowTable[0].length, 0);
  vx::ClearPattern(0);  // an empty entry is skipped
  EXPECT_EQ(vx::PatternTable[0].block, nullptr);
}

TEST_F(SongStore, SetHeaderPassesTheLastChannelToThePlayer) {
  vx::SongHeader* header = NewHeader(7);
  vx::SetHeader(header);
  EXPECT_EQ(vx::CurrentHeader, header);
  // SetHeader copies the header's last_channel into ChannelBound; SetLastChannel then keeps the
  // header field and ChannelBound in step.
  EXPECT_EQ(vx::ChannelBound, 7);

  vx::SetLastChannel(12);
  EXPECT_EQ(vx::ChannelBound, 12);
  EXPECT_EQ(vx::CurrentHeader->last_channel, 12);
}

TEST_F(SongStore, SetHeaderAndSetOrderListReleaseTheirPredecessors) {
  // The default header and order list are released first, so the baseline holds neither of them
  // and the Set calls below cannot free them along the way.
  vx::FreeSong();
  const uint32_t empty = platform::MemoryFree();
  vx::SetHeader(NewHeader(3));
  vx::SetHeader(NewHeader(4));
  auto* list = static_cast<vx::OrderList*>(platform::MemoryAllocate(sizeof(vx::OrderList)));
  vx::SetOrderList(list);
  vx::SetOrderList(static_cast<vx::OrderList*>(platform::MemoryAllocate(sizeof(vx::OrderList))));
  // Only the latest header (80 bytes) and order list (4 magic bytes plus 256 entries = 260) stay
  // allocated; each predecessor was released when it was replaced.
  EXPECT_EQ(platform::MemoryFree(), empty - 80 - 260);
}

TEST_F(SongStore, NumbersOutsideTheTablesAreIgnored) {
  const uint32_t free_before = platform::MemoryFree();
  vx::ClearPattern(256);
  vx::FreeInstrument(0);
  vx::FreeInstrument(256);
  EXPECT_EQ(platform::MemoryFree(), free_before);
  // Pattern 0 surviving ClearPattern(256) shows that 256 is rejected rather than reduced to 0.
  EXPECT_NE(vx::PatternTable[0].block, nullptr);
}

}  // namespace
