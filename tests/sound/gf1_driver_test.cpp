// The GF1 driver's port accesses, port by port.
#include "sound/gf1_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "sound/sample_memory.h"
#include "support/gf1_port_trace.h"
#include "support/interrupt_watch.h"

namespace {

using gf1_trace::In8;
using gf1_trace::Out16;
using gf1_trace::Out8;
using Trace = std::vector<pc::PortAccess>;

pc::MachineConfig Recording() {
  pc::MachineConfig config;
  config.record_ports = true;
  return config;
}

// Runs `body` on a fresh machine with the driver at 220h and 14 voices, and returns what
// the body sent to the ports.
template <typename F>
Trace Record(F body) {
  // The driver's globals are set inside Run, before body, so every access the body makes goes to
  // the 220h ports with 14 voices active.
  pc::Machine m(Recording());
  Trace trace;
  m.Run([&] {
    vx::CardBasePort = 0x220;
    vx::ActiveVoiceCount = 14;
    body();
    trace = gf1_trace::Written(m.port_trace());
  });
  return trace;
}

// The expected accesses, written out the way the card's manual describes each step.
struct Expect {
  Trace t;
  // With the base at 220h, W8 selects a register through 323h and writes its byte to 325h; W16
  // uses the 16-bit data port 324h instead.
  void W8(uint8_t reg, uint8_t v) {
    t.push_back(Out8(0x323, reg));
    t.push_back(Out8(0x325, v));
  }
  void W16(uint8_t reg, uint16_t v) {
    t.push_back(Out8(0x323, reg));
    t.push_back(Out16(0x324, v));
  }
  void R8(uint8_t reg) {
    t.push_back(Out8(0x323, reg));
    t.push_back(In8(0x325));
  }
  // A read of 327h is the pause between the two identical writes of Twice8 and Twice16.
  void Delay() { t.push_back(In8(0x327)); }
  void Twice8(uint8_t reg, uint8_t v) {
    W8(reg, v);
    Delay();
    W8(reg, v);
  }
  void Twice16(uint8_t reg, uint16_t v) {
    W16(reg, v);
    Delay();
    W16(reg, v);
  }
  // Zeroes the three address pairs in the order SetVoiceAddresses writes them: 02h/03h, then
  // 0Ah/0Bh, then 04h/05h.
  void ZeroAddresses() {
    for (uint8_t reg : {0x02, 0x03, 0x0A, 0x0B, 0x04, 0x05}) W16(reg, 0);
  }
};

TEST(Gf1Driver, ResetCardWritesTheWholeSequenceInOrder) {
  Expect e;
  e.W8(0x4C, 0x00);
  // In the first pass, each of voices 0 to 30 is selected, has its addresses and volume zeroed,
  // and gets the stop bit.
  for (uint8_t v = 0; v <= 30; ++v) {
    e.t.push_back(Out8(0x322, v));
    e.ZeroAddresses();
    e.Twice16(0x09, 0);
    e.Twice8(0x00, 0x02);
  }
  e.W8(0x4C, 0x07);
  // In the second pass, with 4Ch at 07h, there are 32 selections, the first writing FFh and the
  // rest 0 to 30; each zeroes addresses and volume but writes no stop.
  for (int i = 0; i <= 31; ++i) {
    e.t.push_back(Out8(0x322, static_cast<uint8_t>(i == 0 ? 0xFF : i - 1)));
    e.ZeroAddresses();
    e.Twice16(0x09, 0);
  }
  e.W8(0x4C, 0x00);
  for (int i = 0; i < 10; ++i) e.Delay();
  e.W8(0x4C, 0x01);
  e.t.push_back(Out8(0x320, 0x03));
  for (int i = 0; i < 10; ++i) e.Delay();
  e.t.push_back(Out8(0x320, 0x00));
  e.W8(0x41, 0);
  e.W8(0x45, 0);
  e.W8(0x49, 0);
  e.W8(0x0E, 0x6D);
  e.t.push_back(In8(0x226));
  for (int round = 0; round < 2; ++round) {
    e.R8(0x41);
    e.R8(0x49);
    e.R8(0x8F);
  }
  e.W8(0x4C, 0x07);
  e.t.push_back(Out8(0x220, 0x48));
  e.t.push_back(Out8(0x220, 0x08));

  pc::Machine m(Recording());
  m.Run([&] {
    vx::CardBasePort = 0x240;  // whatever it was, the reset stores the port it is given
    vx::ActiveVoiceCount = 0;
    vx::ResetCard(0x220);
    EXPECT_EQ(vx::CardBasePort, 0x220);
    // After the reset the voice count is 14, whatever it was before.
    EXPECT_EQ(vx::ActiveVoiceCount, 14);
  });
  EXPECT_EQ(gf1_trace::Written(m.port_trace()), e.t);
}

TEST(Gf1Driver, ResetCardUsesTheBasePortItIsGiven) {
  pc::Machine m(Recording());
  m.Run([&] { vx::ResetCard(0x240); });
  const Trace trace = gf1_trace::Written(m.port_trace());
  ASSERT_FALSE(trace.empty());
  // At base 240h the register select port moves to 343h and the final write goes to 240h, so every
  // port is relative to the given base.
  EXPECT_EQ(trace.front(), Out8(0x343, 0x4C));
  EXPECT_EQ(trace.back(), Out8(0x240, 0x08));
}

TEST(Gf1Driver, SetVoiceFrequencyWritesTwiceTheRoundedIncrement) {
  const struct {
    uint16_t hz;
    uint16_t value;
  } cases[] = {{44, 2}, {43, 0}, {8363, 194}, {22050, 512}, {65535, 1522}};
  // At 14 voices the values match 2 × round(hz × 512 / 44100): 8363 Hz gives 97.09, rounded to 97,
  // written as 194; 44 Hz gives 0.51, written as 2, and 43 Hz gives 0.499, written as 0.
  for (const auto& c : cases) {
    Expect e;
    e.W16(0x01, c.value);
    EXPECT_EQ(Record([&] { vx::SetVoiceFrequency(c.hz); }), e.t) << c.hz << " Hz";
  }
}

TEST(Gf1Driver, SetVoiceVolumeWritesTheTableEntryTwiceAroundOneDelay) {
  const struct {
    uint8_t volume;
    uint16_t value;
  } cases[] = {{64, 0xE600}, {1, 0x8F80}, {0, 0}, {49, 449 * 128}};
  // The written word is VolumeTable[volume] × 128: 64 gives 460 × 128 = E600h and 1 gives 287 ×
  // 128 = 8F80h.
  for (const auto& c : cases) {
    Expect e;
    e.Twice16(0x09, c.value);
    EXPECT_EQ(Record([&] { vx::SetVoiceVolume(c.volume); }), e.t) << int{c.volume};
  }
}

TEST(Gf1Driver, SelectVoiceWritesTheVoiceNumber) {
  EXPECT_EQ(Record([] { vx::SelectVoice(13); }), Trace{Out8(0x322, 0x0D)});
  // Only the low byte of the voice number reaches the port.
  EXPECT_EQ(Record([] { vx::SelectVoice(0x120); }), Trace{Out8(0x322, 0x20)});
}

TEST(Gf1Driver, StopVoiceWritesTheStopBitTwice) {
  Expect e;
  e.Twice8(0x00, 0x02);
  EXPECT_EQ(Record([] { vx::StopVoice(); }), e.t);
}

struct StartCase {
  const char* name;
  vx::SampleSlotRecord slot;
  uint32_t offset;
  bool addresses;
  uint32_t current, loop_start, end;
};

TEST(Gf1Driver, StartVoiceStopsPlacesPitchesSetsVolumeAndRuns) {
  // Going by the expected numbers, the play-once slot (0, 1000) yields current 0, loop start 1006
  // and end 1008. The looped one yields current 4096 + 50, loop start 4096 + 100 and end 4196 +
  // 500. A loop mode of 2 writes no addresses at all.
  const StartCase cases[] = {
      {"play once", {0, 1000, 0, 0, 0}, 0, true, 0, 1006, 1008},
      {"looped", {4096, 2000, 100, 500, 1}, 50, true, 4146, 4196, 4696},
      {"unknown loop mode keeps the addresses", {4096, 2000, 100, 500, 2}, 0, false, 0, 0, 0},
  };
  for (const StartCase& c : cases) {
    vx::SampleSlot[7] = c.slot;
    Expect e;
    e.Twice8(0x00, 0x02);
    if (c.addresses) {
      auto pair = [&](uint8_t high, uint32_t a) {
        // Each address is split as a >> 7 into the high register and (a << 9) & FFFFh into the
        // register after it.
        e.W16(high, static_cast<uint16_t>(a >> 7));
        e.W16(static_cast<uint8_t>(high + 1), static_cast<uint16_t>((a << 9) & 0xFFFF));
      };
      pair(0x02, c.loop_start);
      pair(0x0A, c.current);
      pair(0x04, c.end);
    }
    // After the addresses come the pitch (194 for 8363 Hz), volume 64 written twice, and control
    // 08h written twice to start the voice.
    e.W16(0x01, 194);
    e.Twice16(0x09, 0xE600);
    e.Twice8(0x00, 0x08);
    EXPECT_EQ(Record([&] { vx::StartVoice(7, 8363, 64, c.offset); }), e.t) << c.name;
  }
  // SampleSlot is global, so slot 7 is cleared for the tests that follow.
  vx::SampleSlot[7] = {};
}

TEST(Gf1Driver, CardAddressesSplitIntoHighAndLowWords) {
  Expect e;
  e.W16(0x02, 0x0246);
  e.W16(0x03, 0x8A00);
  e.W16(0x0A, 0x0007);
  e.W16(0x0B, 0xDC00);
  e.W16(0x04, 0x1FFF);
  e.W16(0x05, 0xFE00);
  // Worked example: 12345h >> 7 = 0246h and (12345h << 9) & FFFFh = 8A00h. The first argument goes
  // to 0Ah/0Bh, the second to 02h/03h and the third to 04h/05h.
  EXPECT_EQ(Record([] { vx::SetVoiceAddresses(1006, 0x12345, 0xFFFFF); }), e.t);
}

TEST(Gf1Driver, EachRegisterSequenceIsWrittenWithInterruptsDisabled) {
  const struct {
    const char* name;
    void (*operation)();
  } cases[] = {
      {"ResetCard", [] { vx::ResetCard(0x220); }},
      {"SilenceCard", [] { vx::SilenceCard(); }},
      {"SetVoiceFrequency", [] { vx::SetVoiceFrequency(8363); }},
      {"WriteVoiceControl", [] { vx::WriteVoiceControl(0x02); }},
      {"SetVoiceVolumeRaw", [] { vx::SetVoiceVolumeRaw(460); }},
      {"SetVoiceAddresses", [] { vx::SetVoiceAddresses(1006, 0x12345, 0xFFFFF); }},
  };
  for (const auto& c : cases) {
    // There is no port recording here; the watch, mapped over both port ranges, notes the
    // interrupt state of each write.
    pc::Machine m{pc::MachineConfig{}};
    interrupt_watch::InterruptWatch watch(m);
    m.bus().Map(0x220, 0x22F, &watch);
    m.bus().Map(0x320, 0x32F, &watch);
    m.Run([&] {
      vx::ActiveVoiceCount = 14;
      c.operation();
    });
    ASSERT_FALSE(watch.writes.empty()) << c.name;
    for (size_t i = 0; i < watch.writes.size(); ++i)
      EXPECT_TRUE(watch.writes[i].interrupts_off)
          << c.name << ": write " << i << " to port " << std::hex << watch.writes[i].port;
    // Interrupts must be enabled again once each sequence is done.
    EXPECT_TRUE(m.InterruptsEnabledHere()) << c.name;
  }
}

TEST(Gf1Driver, TheVolumeTableHoldsTheCardsScaleForEveryVolume) {
  const uint16_t scale[65] = {
      0,   287, 316, 333, 344, 354, 361, 368, 373, 378, 383, 386, 390, 393, 397, 399, 402, 405, 407, 409, 411, 413,
      415, 417, 419, 421, 422, 424, 425, 427, 428, 430, 431, 432, 433, 435, 436, 437, 438, 439, 440, 441, 442, 443,
      444, 445, 446, 447, 448, 449, 449, 450, 451, 452, 453, 453, 454, 455, 456, 456, 457, 458, 458, 459, 460,
  };
  for (int volume = 0; volume <= 64; ++volume) EXPECT_EQ(vx::VolumeTable[volume], scale[volume]) << volume;
}

TEST(Gf1Driver, TablesHoldTheCardsScales) {
  EXPECT_EQ(vx::VolumeTable[64] * 128, 58880);
  EXPECT_EQ(vx::VolumeTable[1] * 128, 36736);
  // Volumes 49 and 50 share the value 449 on the card's scale.
  EXPECT_EQ(vx::VolumeTable[49], vx::VolumeTable[50]);
  EXPECT_EQ(vx::OutputRateTable[0], 44100);
  EXPECT_EQ(vx::OutputRateTable[18], 19293);
}

}  // namespace
