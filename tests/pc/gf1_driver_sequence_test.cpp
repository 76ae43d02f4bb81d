// The card under the reader's own driver sequences, written port by port on the machine's
// bus: a reset leaves every voice silent and stopped, a started voice plays its sample at
// the driver's pitch, and the silencing sequence quiets it.
#include <gtest/gtest.h>

#include <vector>

#include "pc/gf1.h"
#include "pc/machine.h"

namespace {

class Gf1DriverSequence : public testing::Test {
 protected:
  void Reg8(uint8_t reg, uint8_t value) {
    bus_.Out8(0x323, reg);
    bus_.Out8(0x325, value);
  }
  void Reg16(uint8_t reg, uint16_t value) {
    bus_.Out8(0x323, reg);
    bus_.Out16(0x324, value);
  }
  void Delay() { bus_.In8(0x327); }
  void VoiceControl(uint8_t value) {
    Reg8(0x00, value);
    Delay();
    Reg8(0x00, value);
  }
  void Volume(uint16_t value) {
    Reg16(0x09, value);
    Delay();
    Reg16(0x09, value);
  }
  void Addresses(uint32_t current, uint32_t loop_start, uint32_t end) {
    for (auto [reg, a] : {std::pair<uint8_t, uint32_t>{0x02, loop_start}, {0x0A, current}, {0x04, end}}) {
      Reg16(reg, static_cast<uint16_t>(a >> 7));
      Reg16(static_cast<uint8_t>(reg + 1), static_cast<uint16_t>(a << 9));
    }
  }
  void Silence() {
    Reg8(0x4C, 0x00);
    for (int v = 0; v <= 30; ++v) {
      bus_.Out8(0x322, static_cast<uint8_t>(v));
      Addresses(0, 0, 0);
      Volume(0);
      VoiceControl(0x02);
    }
  }
  void Reset() {
    Silence();
    Reg8(0x4C, 0x07);
    for (int i = 0; i < 32; ++i) {
      bus_.Out8(0x322, static_cast<uint8_t>(i - 1));
      Addresses(0, 0, 0);
      Volume(0);
    }
    Reg8(0x4C, 0x00);
    for (int i = 0; i < 10; ++i) Delay();
    Reg8(0x4C, 0x01);
    bus_.Out8(0x320, 0x03);
    for (int i = 0; i < 10; ++i) Delay();
    bus_.Out8(0x320, 0x00);
    Reg8(0x41, 0x00);
    Reg8(0x45, 0x00);
    Reg8(0x49, 0x00);
    Reg8(0x0E, 0x6D);
    bus_.In8(0x226);
    for (int round = 0; round < 2; ++round)
      for (uint8_t reg : {0x41, 0x49, 0x8F}) {
        bus_.Out8(0x323, reg);
        bus_.In8(0x325);
      }
    Reg8(0x4C, 0x07);
    bus_.Out8(0x220, 0x48);
    bus_.Out8(0x220, 0x08);
  }
  // Sample bytes as the upload writes them: the DRAM address for every byte, the page only
  // when it changes.
  void Upload(uint32_t address, const std::vector<uint8_t>& unsigned_bytes) {
    Reg8(0x44, 0x00);
    uint8_t page = 0;
    const uint32_t last = address + static_cast<uint32_t>(unsigned_bytes.size()) + 10;
    for (uint32_t a = address; a <= last; ++a) {
      Reg16(0x43, static_cast<uint16_t>(a));
      if (const auto p = static_cast<uint8_t>(a >> 16); p != page) {
        Reg8(0x44, p);
        page = p;
      }
      const size_t i = a - address;
      bus_.Out8(0x327, i < unsigned_bytes.size() ? unsigned_bytes[i] ^ 0x80 : 0x00);
    }
  }
  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    machine_.gf1()->Render(out.data(), frames);
    return out;
  }
  static bool AllZero(const std::vector<int16_t>& out) {
    for (int16_t s : out)
      if (s != 0) return false;
    return true;
  }

  pc::Machine machine_{pc::MachineConfig{}};
  pc::PortBus& bus_ = machine_.bus();
};

TEST_F(Gf1DriverSequence, ResetLeavesEveryVoiceStoppedAndSilent) {
  Reset();
  EXPECT_EQ(machine_.gf1()->reset_register(), 0x07);
  EXPECT_EQ(machine_.gf1()->active_voices(), 14);
  for (int v = 0; v < 32; ++v) {
    const pc::Gf1VoiceView view = machine_.gf1()->voice(v);
    EXPECT_EQ(view.control & 0x01, 0x01) << "voice " << v;
    EXPECT_EQ(view.volume, 0) << "voice " << v;
  }
  EXPECT_TRUE(AllZero(Render(1000)));
}

TEST_F(Gf1DriverSequence, StartedVoicePlaysItsLoopUntilSilenced) {
  Reset();
  // A looped square of 64 bytes across a 64 KB page edge: 32 bytes of C0h, 32 of 40h.
  std::vector<uint8_t> wave(64);
  for (int i = 0; i < 64; ++i) wave[i] = i < 32 ? 0xC0 : 0x40;
  const uint32_t start = 0xFFE0;
  Upload(start, wave);
  bus_.Out8(0x322, 13);
  VoiceControl(0x02);
  Addresses(start, start, start + 64);
  Reg16(0x01, 194);   // 8363 Hz
  Volume(460 * 128);  // the loudest volume
  VoiceControl(0x08);
  const auto out = Render(44100);
  int crossings = 0;
  for (size_t i = 2; i < out.size(); i += 2)
    if (out[i - 2] < 0 && out[i] >= 0) ++crossings;
  // 8363 / 64 periods a second, to within the driver's rounding of the frequency.
  EXPECT_NEAR(crossings, 97 * 44100 / 512.0 / 64, 1.0);
  Silence();
  EXPECT_TRUE(AllZero(Render(1000)));
}

}  // namespace
