// The GF1's ports and registers: sample memory through the DRAM ports, the address register
// layout, voice select, and the card on the machine's port bus.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pc/gf1.h"
#include "pc/gf1_card.h"
#include "pc/machine.h"

namespace {

using gf1_test::Gf1Card;

TEST(Gf1Memory, DramAddressTakesItsPageFromRegister44) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  // Register 0x43 holds the low 16 address bits and 0x44 the page above them, giving 0x12345; port
  // 0x327 is base 0x220 + 0x107, the data port.
  card.Reg16(0x43, 0x2345);
  card.Reg8(0x44, 0x01);
  gf1.Out8(0x327, 0x5A);
  EXPECT_EQ(gf1.memory(0x12345), 0x5A);
  EXPECT_EQ(gf1.memory(0x02345), 0);
  EXPECT_EQ(gf1.In8(0x327), 0x5A) << "a read returns the byte at the DRAM address";
  card.Reg8(0x44, 0x0F);
  card.Reg16(0x43, 0xFFFF);
  gf1.Out8(0x327, 0x80);
  // Page 0x0F with 0xFFFF is 0xFFFFF; memory() returns a signed byte, so 0x80 reads back as -128.
  EXPECT_EQ(gf1.memory(0xFFFFF), -128) << "the last byte of the megabyte";
}

TEST(Gf1Memory, WritesPastOneMegabyteAreIgnored) {
  // Pages 0x10 and above lie past the megabyte: the write is dropped, a read gives 0, and no lower
  // address receives the byte.
  for (uint8_t page : {0x10, 0x11, 0xFF}) {
    pc::Gf1 gf1;
    Gf1Card card(gf1);
    card.Reg16(0x43, 0x0000);
    card.Reg8(0x44, page);
    gf1.Out8(0x327, 0x77);
    EXPECT_EQ(gf1.In8(0x327), 0) << "page " << int{page};
    for (uint32_t a : {0x00000u, 0x10000u, 0xF0000u}) EXPECT_EQ(gf1.memory(a), 0) << "page " << int{page};
  }
}

TEST(Gf1Memory, DramLowAddressMayBeWrittenAsTwoBytes) {
  pc::Gf1 gf1;
  // Port 0x323 selects register 0x43; 0x324 and 0x325 then take its low and high byte, 0x1234,
  // with the page still 0.
  gf1.Out8(0x323, 0x43);
  gf1.Out8(0x324, 0x34);
  gf1.Out8(0x325, 0x12);
  gf1.Out8(0x327, 0x21);
  EXPECT_EQ(gf1.memory(0x1234), 0x21);
}

TEST(Gf1Registers, AddressHalvesFollowTheCardLayout) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Select(3);
  // The high word holds address bits 19..7 and the low word bits 6..0 in its bits 15..9: 0x0246 <<
  // 7 = 0x12300 plus 0x8A00 >> 9 = 0x45 gives 0x12345.
  card.Reg16(0x0A, 0x0246);
  card.Reg16(0x0B, 0x8A00);
  card.Reg16(0x02, 0x1FFF);
  card.Reg16(0x03, 0xFFFF);
  card.Reg16(0x04, 0x0007);
  card.Reg16(0x05, 0xE000);
  const pc::Gf1VoiceView v = gf1.voice(3);
  EXPECT_EQ(v.current, 0x12345u << 9);
  EXPECT_EQ(v.loop_start, (0xFFFFFu << 9) | 0x1FF) << "bits 8..0 of the low word are the fraction";
  // 0x0007 << 7 = 896 plus 0xE000 >> 9 = 112 gives 1008.
  EXPECT_EQ(v.end, 1008u << 9);
  EXPECT_EQ(card.Read16(0x8A), 0x0246);
  EXPECT_EQ(card.Read16(0x8B), 0x8A00);
  EXPECT_EQ(card.Read16(0x84), 0x0007);
  EXPECT_EQ(card.Read16(0x85), 0xE000);
  EXPECT_EQ(gf1.voice(2).current, 0u) << "other voices keep their addresses";
}

TEST(Gf1Registers, HighWordKeepsTheLowBitsOfTheAddress) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Select(0);
  card.Reg16(0x0B, 0x8A00);
  // Writing the high word after the low word leaves the low word's bits in place.
  card.Reg16(0x0A, 0x0246);
  EXPECT_EQ(gf1.voice(0).current, 0x12345u << 9);
}

TEST(Gf1Registers, VoiceSelectTakesTheLowFiveBits) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  // 0xFF & 0x1F = 31 and 0x2D & 0x1F = 13.
  card.Select(0xFF);
  card.Reg16(0x09, 0x1230);
  card.Select(0x2D);
  card.Reg16(0x01, 0x0102);
  EXPECT_EQ(gf1.voice(31).volume, 0x1230);
  EXPECT_EQ(gf1.voice(13).frequency, 0x0102);
  EXPECT_EQ(card.Read16(0x81), 0x0102);
}

TEST(Gf1Registers, VoiceControlReadsBackTheVoiceState) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Select(5);
  card.Reg8(0x00, 0x08);
  EXPECT_EQ(card.Read8(0x80), 0x08);
  EXPECT_EQ(card.Read8(0x00), 0x08);
  // A stop written to control reads back with bit 0 set as well, so the low two bits read 0x03.
  card.Reg8(0x00, 0x02);
  EXPECT_EQ(card.Read8(0x80) & 0x03, 0x03);
}

TEST(Gf1Registers, ResetReadsAreHarmless) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  // Reads of registers 0x41, 0x49 and 0x8F and of port 0x226 return 0 on a fresh card.
  for (uint8_t reg : {0x41, 0x49, 0x8F}) EXPECT_EQ(card.Read8(reg), 0) << std::hex << int{reg};
  EXPECT_EQ(gf1.In8(0x226), 0);
}

TEST(Gf1Machine, TheCardAnswersAtBothPortRanges) {
  pc::MachineConfig config;
  pc::Machine machine(config);
  ASSERT_NE(machine.gf1(), nullptr);
  pc::PortBus& bus = machine.bus();
  // On the machine's bus, 0x322 selects voice 5, 0x323 register 0x09 (volume), and 0x324 takes the
  // 16-bit value.
  bus.Out8(0x322, 0x05);
  bus.Out8(0x323, 0x09);
  bus.Out16(0x324, 0xE600);
  EXPECT_EQ(machine.gf1()->voice(5).volume, 0xE600);
  bus.Out8(0x323, 0x4C);
  bus.Out8(0x325, 0x07);
  EXPECT_EQ(machine.gf1()->reset_register(), 0x07);
}

// The sound thread renders while the program writes the card: both go through one lock, and
// the card ends in the state of the last writes.
TEST(Gf1Threads, RenderingWhileTheProgramWritesTheCard) {
  pc::Gf1 gf1;
  Gf1Card card(gf1);
  card.Start();
  std::atomic<bool> done{false};
  // Renders in blocks of 256 until the atomic flag is set, while the main thread keeps writing the
  // card.
  std::thread sound([&] {
    std::vector<int16_t> out(2 * 256);
    while (!done) gf1.Render(out.data(), 256);
  });
  for (int round = 0; round < 50; ++round) {
    card.Poke(static_cast<uint32_t>(round * 64), std::vector<int8_t>(64, static_cast<int8_t>(round)));
    // The last round (49) fills bytes 3136 to 3199 with 49 and points every voice there.
    for (int v = 0; v < 14; ++v) card.Play(v, round * 64, round * 64, round * 64 + 32, 1024, 0xFFF0, 0x08);
  }
  // Voices 1 to 13 are stopped, so only voice 0 is left playing the bytes of 49: 49·256·0.7071 ≈
  // 8870.
  for (int v = 1; v < 14; ++v) {
    card.Select(v);
    card.Reg8(0x00, 0x02);
  }
  // The flag ends the render loop, and join waits for it before the final render is checked.
  done = true;
  sound.join();
  std::vector<int16_t> out(8);
  gf1.Render(out.data(), 4);
  EXPECT_NEAR(out[0], 49 * 256 * 0.70710678, 1.0);
}

}  // namespace
