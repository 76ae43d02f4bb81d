// The sound callback's thread: the card's output and the timer interrupt run there while the
// program uses ports, disables interrupts and waits on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pc/machine.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "viewer/display.h"

namespace {

std::atomic<bool> g_in_section{false};
std::atomic<int> g_overlaps{0};
std::atomic<int> g_ticks{0};

void CountingTimerHandler() {
  g_ticks.fetch_add(1);
  if (g_in_section.load()) g_overlaps.fetch_add(1);
  platform::OutPort8(0x222, 0x00);  // the card's voice select, as a player's tick would
  platform::OutPort8(0x20, 0x20);
}

TEST(AudioThread, TimerInterruptsRunBetweenTheProgramsCriticalSections) {
  g_in_section = false;
  g_overlaps = 0;
  g_ticks = 0;
  pc::Machine machine(pc::MachineConfig{});
  machine.SetAudioDrivenByHost(true);
  constexpr size_t kChunk = 1024;
  constexpr int kChunks = 24;          // about half a second of sound
  constexpr uint16_t kDivisor = 1193;  // about 1000 interrupts a second
  machine.Run([&] {
    platform::SetInterruptVector(platform::kTimerVector, &CountingTimerHandler);
    platform::OutPort8(0x43, 0x36);
    platform::OutPort8(0x40, kDivisor & 0xFF);
    platform::OutPort8(0x40, kDivisor >> 8);
    std::thread sound([&] {
      std::vector<int16_t> block(2 * kChunk);
      for (int i = 0; i < kChunks; ++i) machine.RenderAudio(block.data(), kChunk);
    });
    for (int i = 0; i < 400; ++i) {
      const platform::InterruptState saved = platform::SaveAndDisableInterrupts();
      g_in_section = true;
      platform::OutPort8(0x322, static_cast<uint8_t>(i % 14));  // the card's voice select
      platform::OutPort8(0x323, 0x09);                          // its current volume register
      platform::OutPort16(0x324, 0x0000);
      platform::OutPort8(0x3C8, static_cast<uint8_t>(i));
      platform::OutPort8(0x3C9, 10);
      g_in_section = false;
      platform::RestoreInterrupts(saved);
      if (i % 40 == 0) vx::WaitVerticalRetrace();
    }
    sound.join();
  });
  EXPECT_EQ(g_overlaps.load(), 0);
  const pc::Time rendered = static_cast<pc::Time>(kChunk * kChunks) * pc::kAudioFrameUnits;
  const int expected = static_cast<int>(rendered / (pc::Time{kDivisor} * pc::kPitClockUnits));
  EXPECT_NEAR(g_ticks.load(), expected, 1);
  EXPECT_EQ(machine.audio_frames(), kChunk * kChunks);
}

}  // namespace
