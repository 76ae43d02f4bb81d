// Sample placement in card memory and the upload through the DRAM ports, seen in the port trace.
#include "sound/sample_memory.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "pc/machine.h"
#include "platform/dos.h"
#include "song/song_store.h"
#include "sound/gf1_driver.h"
#include "support/interrupt_watch.h"
#include "support/song_file_fixture.h"

namespace {

using songfix::CardMemoryImage;
using songfix::ReplayCardMemory;

class SampleMemory : public testing::Test {
 protected:
  // Only the song store is initialised; instruments are put in place by Instrument below, so
  // uploads can be driven one call at a time.
  SampleMemory() : machine_(Config()), scope_(machine_) { vx::InitSongStore(); }

  static pc::MachineConfig Config() {
    pc::MachineConfig config;
    config.record_ports = true;
    return config;
  }

  // Puts an instrument with this sample into the store, without the store's upload.
  vx::InstrumentEntry& Instrument(uint16_t n, const std::vector<uint8_t>& sample, int32_t loop_length = 0) {
    // Writes straight into the global InstrumentTable instead of going through SetInstrument, so
    // nothing is uploaded until the test calls UploadInstrument; loop_start is always 4.
    vx::InstrumentEntry& entry = vx::InstrumentTable[n];
    entry.record = static_cast<vx::InstrumentRecord*>(platform::MemoryAllocate(sizeof(vx::InstrumentRecord)));
    entry.record->sample_length = static_cast<uint32_t>(sample.size());
    entry.record->loop_start = 4;
    entry.record->loop_length = loop_length;
    entry.sample = static_cast<uint8_t*>(platform::MemoryAllocate(static_cast<uint32_t>(sample.size())));
    std::copy(sample.begin(), sample.end(), entry.sample);
    entry.sample_bytes = static_cast<uint32_t>(sample.size());
    return entry;
  }

  static std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> v(n);
    // Values count up from 1 and wrap after 255, so neighbouring bytes always differ.
    std::iota(v.begin(), v.end(), uint8_t{1});
    return v;
  }

  // Rebuilds what the recorded port writes left in card memory.
  CardMemoryImage Card() const { return ReplayCardMemory(machine_.port_trace()); }

  pc::Machine machine_;
  pc::MachineScope scope_;
};

// Expects the sample's bytes (sign-flipped) and then 11 zero bytes from `start` on.
void ExpectSampleOnCard(const CardMemoryImage& card, uint32_t start, const std::vector<uint8_t>& sample) {
  // Every byte must land with its top bit inverted (XOR 80h), and the 11 bytes after the sample
  // must read zero.
  for (size_t i = 0; i < sample.size(); ++i) {
    auto it = card.bytes.find(start + static_cast<uint32_t>(i));
    ASSERT_NE(it, card.bytes.end()) << "byte " << i;
    ASSERT_EQ(it->second, sample[i] ^ 0x80) << "byte " << i;
  }
  for (uint32_t i = 0; i < 11; ++i) {
    auto it = card.bytes.find(start + static_cast<uint32_t>(sample.size()) + i);
    ASSERT_NE(it, card.bytes.end()) << "zero byte " << i;
    EXPECT_EQ(it->second, 0) << "zero byte " << i;
  }
}

TEST_F(SampleMemory, SamplesArePlacedOneAfterAnotherOnSixteenByteBoundaries) {
  const auto first = Ramp(1000);
  const auto second = Ramp(500);
  Instrument(1, first);
  Instrument(2, second);

  vx::UploadInstrument(1);
  EXPECT_EQ(vx::SampleSlot[1].start, 0);
  EXPECT_EQ(vx::SampleSlot[1].length, 1000);
  // The running address is 0 + 1000 + 148 = 1148.
  EXPECT_EQ(vx::NextCardAddress, 1148);
  vx::UploadInstrument(2);
  // 1148 rounded down to a multiple of 16 is 1136: below the running address, but past the 1011
  // bytes written for the first sample. The running address then grows by 500 + 148 to 1796.
  EXPECT_EQ(vx::SampleSlot[2].start, 1136);
  EXPECT_EQ(vx::NextCardAddress, 1796);

  const CardMemoryImage card = Card();
  ExpectSampleOnCard(card, 0, first);
  ExpectSampleOnCard(card, 1136, second);
  EXPECT_EQ(card.data_writes, 1000u + 11 + 500 + 11);
  // The gap between one sample's zero bytes and the next sample is never written.
  EXPECT_EQ(card.bytes.count(1011), 0u);
  EXPECT_EQ(card.bytes.count(1135), 0u);
  // The last byte written is the second sample's eleventh zero byte.
  EXPECT_EQ(card.bytes.rbegin()->first, 1136u + 500 + 10);
}

TEST_F(SampleMemory, AnEmptySampleTakesItsPlaceAndElevenZeroBytes) {
  Instrument(1, Ramp(1000));
  Instrument(2, {});
  vx::UploadInstrument(1);
  machine_.ClearPortTrace();

  vx::UploadInstrument(2);
  EXPECT_EQ(vx::SampleSlot[2].start, 1136);
  EXPECT_EQ(vx::SampleSlot[2].length, 0);
  // An empty sample is still placed, at 1136, and still advances the running address by 148.
  EXPECT_EQ(vx::NextCardAddress, 1148 + 148);
  const CardMemoryImage card = Card();
  EXPECT_EQ(card.data_writes, 11u);
  ExpectSampleOnCard(card, 1136, {});
}

TEST_F(SampleMemory, SampleBytesArriveWithTheirTopBitInverted) {
  Instrument(1, {0x80, 0x00, 0xFF});
  vx::UploadInstrument(1);
  const CardMemoryImage card = Card();
  // 80h arrives as 00h, 00h as 80h and FFh as 7Fh.
  EXPECT_EQ(card.bytes.at(0), 0x00);
  EXPECT_EQ(card.bytes.at(1), 0x80);
  EXPECT_EQ(card.bytes.at(2), 0x7F);
}

TEST_F(SampleMemory, LoopModeFollowsTheLoopLength) {
  struct Case {
    int32_t loop_length;
    uint8_t loop_mode;
  };
  // A loop length of 3 gives mode 1, while 2, 0 and -1 give 0, through both UploadInstrument and
  // UpdateInstrumentLoop.
  for (const Case c : {Case{2, 0}, Case{3, 1}, Case{-1, 0}, Case{0, 0}}) {
    for (bool upload : {true, false}) {
      SCOPED_TRACE(testing::Message() << "loop length " << c.loop_length << (upload ? ", upload" : ", update"));
      // Releases the previous round's entry before Instrument overwrites the table entry, so its
      // blocks are not lost.
      vx::FreeInstrument(1);
      vx::InstrumentEntry& entry = Instrument(1, Ramp(16), c.loop_length);
      // Preset to AAh so a left-over value cannot pass as the computed mode.
      entry.record->loop_mode = 0xAA;  // whatever the file held is overwritten
      if (upload) {
        vx::UploadInstrument(1);
      } else {
        vx::UpdateInstrumentLoop(1);
      }
      EXPECT_EQ(entry.record->loop_mode, c.loop_mode);
      EXPECT_EQ(vx::SampleSlot[1].loop_mode, c.loop_mode);
      EXPECT_EQ(vx::SampleSlot[1].loop_length, c.loop_length);
      EXPECT_EQ(vx::SampleSlot[1].loop_start, 4);
    }
  }
}

TEST_F(SampleMemory, UpdatingTheLoopLeavesPlacementAndCardAlone) {
  vx::InstrumentEntry& entry = Instrument(1, Ramp(100), 0);
  vx::UploadInstrument(1);
  // The first upload at 0 leaves the running address at 248; the second is placed at 248 rounded
  // down to 16, which is 240.
  vx::UploadInstrument(1);  // a second upload places it again further on
  const int32_t start = vx::SampleSlot[1].start;
  const int32_t next = vx::NextCardAddress;
  ASSERT_EQ(start, 240);
  machine_.ClearPortTrace();

  entry.record->sample_length = 60;
  entry.record->loop_start = 10;
  entry.record->loop_length = 40;
  // Copies length, loop start and loop length from the changed record and recomputes the mode (40
  // gives 1). The start, the running address and the card are left untouched.
  vx::UpdateInstrumentLoop(1);
  EXPECT_EQ(vx::SampleSlot[1].start, start);
  EXPECT_EQ(vx::SampleSlot[1].length, 60);
  EXPECT_EQ(vx::SampleSlot[1].loop_start, 10);
  EXPECT_EQ(vx::SampleSlot[1].loop_length, 40);
  EXPECT_EQ(vx::SampleSlot[1].loop_mode, 1);
  EXPECT_EQ(vx::NextCardAddress, next);
  EXPECT_TRUE(machine_.port_trace().empty());
}

TEST_F(SampleMemory, ResetStartsTheNextSampleAtTheStartOfCardMemory) {
  Instrument(1, Ramp(300));
  vx::UploadInstrument(1);
  // The reset only moves the running address back to 0, so a new upload lands at the start of card
  // memory again.
  vx::ResetSampleMemory();
  EXPECT_EQ(vx::NextCardAddress, 0);
  EXPECT_EQ(vx::SampleSlot[1].length, 300);  // the slot keeps its values
  vx::UploadInstrument(1);
  EXPECT_EQ(vx::SampleSlot[1].start, 0);
}

TEST_F(SampleMemory, EachByteSelectsItsAddressAndThePageOnlyWhenItChanges) {
  const std::vector<uint8_t> data = Ramp(32);
  // 32 bytes from FFF0h cross into 10000h, so the page is written twice: 0 first, then 1 when byte
  // 16 is reached. The 11 trailing zero bytes end at FFF0h + 42 = 1001Ah.
  vx::WriteCardMemory(data.data(), 0xFFF0, 32);

  const CardMemoryImage card = Card();
  EXPECT_EQ(card.page_writes, (std::vector<uint8_t>{0x00, 0x01}));
  EXPECT_EQ(card.data_writes, 32u + 11);
  EXPECT_EQ(card.bytes.at(0xFFF0), data[0] ^ 0x80);
  EXPECT_EQ(card.bytes.at(0x1000F), data[31] ^ 0x80);
  EXPECT_EQ(card.bytes.at(0x1001A), 0x00);

  using A = pc::PortAccess;
  // For each byte, register 43h takes the low 16 address bits through 324h, register 44h takes the
  // page through 325h when it changes, and the byte itself goes to 327h.
  const std::vector<A> first_byte = {
      {true, 8, 0x323, 0x44},
      {true, 8, 0x325, 0x00},  // page 0, once at the start
      {true, 8, 0x323, 0x43},
      {true, 16, 0x324, 0xFFF0},  // address bits 15..0
      {true, 8, 0x327, static_cast<uint16_t>(data[0] ^ 0x80)},
  };
  const auto& trace = machine_.port_trace();
  ASSERT_GE(trace.size(), first_byte.size());
  EXPECT_EQ(std::vector<A>(trace.begin(), trace.begin() + first_byte.size()), first_byte);
  // The byte at 10000h: address 0000h, then the new page, then the data.
  const std::vector<A> page_change = {
      {true, 8, 0x323, 0x43},
      {true, 16, 0x324, 0x0000},
      {true, 8, 0x323, 0x44},
      {true, 8, 0x325, 0x01},
      {true, 8, 0x327, static_cast<uint16_t>(data[16] ^ 0x80)},
  };
  EXPECT_NE(std::search(trace.begin(), trace.end(), page_change.begin(), page_change.end()), trace.end());
}

TEST_F(SampleMemory, EachByteIsWrittenWithInterruptsDisabled) {
  interrupt_watch::InterruptWatch watch(machine_);
  // Mapped over 323h to 327h so every access to card memory passes through the watch.
  machine_.bus().Map(0x323, 0x327, &watch);
  const std::vector<uint8_t> data = {1, 2, 3};
  vx::WriteCardMemory(data.data(), 0x1FFFE, 3);
  // The watch is a local object and machine_ outlives it, so the mapping is removed before the
  // test body ends.
  machine_.bus().Unmap(0x323, 0x327);

  // The first page write comes before the bytes; every byte's writes come with interrupts off.
  ASSERT_GT(watch.writes.size(), 2u);
  size_t data_writes = 0;
  // Starting at index 2 skips the register select and page value written before the bytes; from
  // 1FFFEh the 14 bytes also cross from page 1 into page 2.
  for (size_t i = 2; i < watch.writes.size(); ++i) {
    EXPECT_TRUE(watch.writes[i].interrupts_off) << "write " << i << " to port " << watch.writes[i].port;
    if (watch.writes[i].port == 0x327) ++data_writes;
  }
  EXPECT_EQ(data_writes, 3u + 11);
  EXPECT_TRUE(machine_.InterruptsEnabledHere());
}

TEST_F(SampleMemory, ALongSampleContinuesFromItsSecondBlockAtStartPlus64000) {
  const auto head = Ramp(64000);
  const std::vector<uint8_t> tail = {0x11, 0x22, 0x33, 0x44, 0x55};
  Instrument(1, Ramp(300));
  // 300 + 148 = 448, which is already a multiple of 16.
  vx::UploadInstrument(1);  // the long sample starts at 448
  vx::InstrumentEntry& entry = Instrument(2, head);
  entry.record->sample_length = 64000 + 5;
  // The tail sits in a second block, sample2, and the record's length covers both blocks.
  entry.sample2 = static_cast<uint8_t*>(platform::MemoryAllocate(5));
  std::copy(tail.begin(), tail.end(), entry.sample2);
  entry.sample2_bytes = 5;
  machine_.ClearPortTrace();

  vx::UploadInstrument(2);
  EXPECT_EQ(vx::SampleSlot[2].start, 448);
  // 448 + 64005 + 148: the running address grows by the whole length, both blocks included.
  EXPECT_EQ(vx::NextCardAddress, 448 + 64005 + 148);
  const CardMemoryImage card = Card();
  std::vector<uint8_t> whole = head;
  whole.insert(whole.end(), tail.begin(), tail.end());
  ExpectSampleOnCard(card, 448, whole);
  // The first block's zero bytes are written, then overwritten by the second block's data.
  EXPECT_EQ(card.data_writes, 64000u + 11 + 5 + 11);
}

TEST_F(SampleMemory, ASecondBlockOf64KBOrMoreArrivesWhole) {
  // 129536 leaves a tail of exactly 65536 bytes and 140000 a tail of 76000; neither may be cut
  // short.
  for (uint32_t length : {129536u, 140000u}) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    // Each round starts from card address 0 with an empty trace, so the image holds this upload
    // alone, at the place ExpectSampleOnCard checks.
    vx::ResetSampleMemory();
    machine_.ClearPortTrace();
    vx::FreeInstrument(1);
    const auto head = Ramp(64000);
    std::vector<uint8_t> tail(length - 64000);
    // Adding i / 256 shifts the pattern from one 256-byte stretch to the next.
    for (size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<uint8_t>(i * 7 + i / 256);
    vx::InstrumentEntry& entry = Instrument(1, head);
    entry.record->sample_length = length;
    entry.sample2 = static_cast<uint8_t*>(platform::MemoryAllocate(static_cast<uint32_t>(tail.size())));
    std::copy(tail.begin(), tail.end(), entry.sample2);
    entry.sample2_bytes = static_cast<uint32_t>(tail.size());

    vx::UploadInstrument(1);
    const CardMemoryImage card = Card();
    EXPECT_EQ(card.data_writes, 64000u + 11 + tail.size() + 11);
    std::vector<uint8_t> whole = head;
    whole.insert(whole.end(), tail.begin(), tail.end());
    ExpectSampleOnCard(card, 0, whole);
  }
}

TEST_F(SampleMemory, ARecordThatClaimsMoreThanItsBlockHoldsGetsSilenceForTheRest) {
  vx::InstrumentEntry& entry = Instrument(1, {0x90, 0x91});
  // The record claims 6 bytes while the block holds 2; the 4 missing bytes arrive on the card as
  // 00h, which is what an 80h sample byte becomes after the flip.
  entry.record->sample_length = 6;
  vx::UploadInstrument(1);
  const CardMemoryImage card = Card();
  ExpectSampleOnCard(card, 0, {0x90, 0x91, 0x80, 0x80, 0x80, 0x80});
}

TEST_F(SampleMemory, NumbersWithoutARecordUploadNothing) {
  // Instrument 7 has no record and 300 lies outside the table, so no port is touched and the
  // running address stays 0.
  vx::UploadInstrument(7);
  vx::UpdateInstrumentLoop(7);
  vx::UploadInstrument(300);
  EXPECT_EQ(vx::NextCardAddress, 0);
  EXPECT_TRUE(machine_.port_trace().empty());
}

}  // namespace
