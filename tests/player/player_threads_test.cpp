// The player with its ticks on the host's sound thread, as with a sound device, while the
// main program starts and stops songs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tiny_song.h"

namespace {

class PlayerThreads : public tiny::PlayerTest {};

TEST_F(PlayerThreads, SongsStartAndStopWhileTheSoundThreadRunsTheTicks) {
  song.Instrument(1, 8363, 50);
  song.SetPattern(0, tiny::Pattern({tiny::Row({tiny::Note(0, 49, 1), tiny::Note(1, 49, 1)})}));
  song.Order({0});
  song.Install();
  vx::ChannelBound = 3;
  vx::Speed = 1;
  constexpr int kRounds = 20;
  machine_.Run([&] {
    vx::StartSound(0x220);
    machine_.SetAudioDrivenByHost(true);
    std::atomic<bool> done{false};
    std::thread sound([&] {
      int16_t frames[2 * 256];
      while (!done.load()) machine_.RenderAudio(frames, 256);
    });
    for (int i = 0; i < kRounds; ++i) {
      vx::StartSong(0, 0);
      // Two acknowledged interrupts later at least one whole tick has run on the song.
      const uint32_t seen = machine_.pic().end_of_interrupt_count();
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (machine_.pic().end_of_interrupt_count() < seen + 2 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      vx::StopSong();
    }
    done = true;
    sound.join();
    vx::StopSound();
  });
  const auto ops = gf1_trace::VoiceOps(machine_.port_trace());
  const auto count = [&](const std::string& op) { return std::count(ops.begin(), ops.end(), op); };
  EXPECT_GE(count(tiny::Running(0)), kRounds);  // one start per round at least
  EXPECT_GE(count(tiny::Running(1)), kRounds);
  // Every StopSong reached every channel up to the bound, besides the card's own silencing.
  EXPECT_GE(count(tiny::Stop(3)), kRounds);
  EXPECT_EQ(vx::PlayingFlag.load(), 0);
}

}  // namespace
