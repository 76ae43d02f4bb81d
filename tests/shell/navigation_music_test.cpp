// The music keys of the navigation loop: F1 and F2 restart song 1 or 2, F3 stops the music.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "navigation_fixture.h"
#include "platform/interrupts.h"
#include "player/player_control.h"
#include "player/row_decoder.h"
#include "player/tick_clock.h"
#include "shell/navigation.h"
#include "song/song_store.h"
#include "support/song_file_fixture.h"

namespace {

using navtest::ScriptedHost;

constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kF2 = 0x3C;
constexpr uint8_t kF3 = 0x3D;

pc::MachineConfig MusicConfig(bool mouse) {
  pc::MachineConfig config = navtest::WithSongs(navtest::LoopConfig(navtest::StandardIssue(), mouse));
  config.record_ports = true;
  return config;
}

uint16_t LoadedSong() { return vx::CurrentHeader ? vx::CurrentHeader->last_channel : 0; }

TEST(MusicKeys, F1F2AndF3SwitchTheSongsInEitherMode) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse mode" : "keyboard mode");
    ScriptedHost host;
    pc::Machine m(MusicConfig(mouse), &host);
    host.At(3, [](pc::Machine&) {
      EXPECT_EQ(LoadedSong(), 3);
      EXPECT_EQ(vx::PlayingFlag.load(), 1);
    });
    host.Tap(5, kF3, 3);
    host.At(12, [](pc::Machine&) {
      EXPECT_EQ(vx::PlayingFlag.load(), 0);
      EXPECT_EQ(LoadedSong(), 3) << "the song stays loaded";
    });
    host.Tap(15, kF2, 3);
    host.At(22, [](pc::Machine&) {
      EXPECT_EQ(LoadedSong(), 5);
      EXPECT_EQ(vx::PlayingFlag.load(), 1);
      EXPECT_EQ(vx::Position, 0) << "a song starts from its beginning";
    });
    host.Tap(25, kF1, 3);
    host.At(32, [](pc::Machine&) {
      EXPECT_EQ(LoadedSong(), 3);
      EXPECT_EQ(vx::PlayingFlag.load(), 1);
      EXPECT_EQ(vx::Position, 0);
      EXPECT_EQ(vx::CurrentArticle, 1);
      EXPECT_EQ(vx::LeftColumn, 1);
    });
    host.StopAt(33);
    EXPECT_EQ(m.Run([mouse] { navtest::StartNavigation(mouse, true); }), navtest::kScriptDone);
  }
}

// A second processor that runs ticks as fast as it can, each one with interrupts disabled and
// inside the busy flag as PlayerTick brackets its work. Instead of playing, a tick checks that
// a playing song's rows are still the player's: the song must never be released or replaced
// while the player may read it.
class CheckingTicks {
 public:
  explicit CheckingTicks(pc::Machine& machine)
      : thread_([this, &machine] {
          while (!done_.load()) {
            const platform::InterruptState saved = machine.DisableInterrupts();
            vx::BusyFlag.store(1);
            if (vx::PlayingFlag.load() == 1) {
              ++playing;
              if (!RowsAreThePlayers()) ++torn;
            }
            vx::BusyFlag.store(0);
            machine.RestoreInterrupts(saved);
          }
        }) {}
  ~CheckingTicks() {
    done_ = true;
    thread_.join();
  }
  CheckingTicks(const CheckingTicks&) = delete;
  CheckingTicks& operator=(const CheckingTicks&) = delete;

  std::atomic<int> playing{0};
  std::atomic<int> torn{0};

 private:
  static bool RowsAreThePlayers() {
    if (vx::RowCursor == nullptr) return true;
    for (const vx::PatternRows& p : vx::PatternRowTable)
      if (p.rows && vx::RowCursor >= p.rows && vx::RowCursor <= p.rows + p.length) return true;
    return false;
  }
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Holds F2 down, so that every pass of the loop switches the song, for a while of the host's
// time (the two processors share the host's cores with whatever else runs) and until the
// second processor has checked enough ticks of a playing song; then lets go and ends the run.
class SwitchingHost : public pc::MachineHost {
 public:
  static constexpr auto kSwitching = std::chrono::milliseconds(300);
  static constexpr int kPlayingTicks = 1000;

  void OnRetrace(uint64_t frame, bool) override {
    pc::Machine& m = *pc::Machine::Current();
    if (frame == 2) {
      ticks_ = std::make_unique<CheckingTicks>(m);
      enough_ = std::chrono::steady_clock::now() + kSwitching;
      give_up_ = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      Key(m, kF2);
    }
    const auto now = std::chrono::steady_clock::now();
    if (ticks_ && held_ && now > enough_ && (ticks_->playing.load() >= kPlayingTicks || now > give_up_)) {
      Key(m, kF2 | 0x80);
      held_ = false;
      playing = ticks_->playing.load();
      torn = ticks_->torn.load();
      ticks_.reset();
      end_ = frame + 3;
    }
    if (frame == end_) throw pc::MachineStop{navtest::kScriptDone, "", ""};
  }
  int playing = 0;
  int torn = 0;

 private:
  void Key(pc::Machine& m, uint8_t code) {
    m.keyboard().Enqueue(code);
    m.NotifyInput();
    m.DeliverKeyboard();
  }
  std::unique_ptr<CheckingTicks> ticks_;
  bool held_ = true;
  uint64_t end_ = 0;
  std::chrono::steady_clock::time_point enough_;
  std::chrono::steady_clock::time_point give_up_;
};

// Songs of many patterns, so that their release takes a while.
pc::MachineConfig LongSongs() {
  pc::MachineConfig config = navtest::LoopConfig(navtest::StandardIssue(), false);
  config.sound_card = true;
  songfix::TestSong song;
  song.patterns.assign(256, songfix::TestPattern{songfix::EmptyRows()});
  config.files["DATA.005"] = std::make_shared<const pc::FileBytes>(songfix::BuildSongFile(song).bytes);
  song.last_channel = 5;
  config.files["DATA.006"] = std::make_shared<const pc::FileBytes>(songfix::BuildSongFile(song).bytes);
  return config;
}

TEST(MusicKeys, ASongIsStoppedBeforeItIsReleasedWhileTheTicksGoOn) {
  SwitchingHost host;
  pc::Machine m(LongSongs(), &host);
  EXPECT_EQ(m.Run([] { navtest::StartNavigation(false, true); }), navtest::kScriptDone);
  EXPECT_EQ(LoadedSong(), 5);
  EXPECT_GE(host.playing, SwitchingHost::kPlayingTicks);
  EXPECT_EQ(host.torn, 0);
}

TEST(MusicKeys, DoNothingWhenTheMusicIsOff) {
  ScriptedHost host;
  pc::Machine m(MusicConfig(false), &host);
  host.Tap(5, kF1);
  host.Tap(8, kF2);
  host.Tap(11, kF3);
  host.At(15, [](pc::Machine& machine) {
    EXPECT_EQ(vx::LastScanCode, kF3);
    EXPECT_EQ(vx::PlayingFlag.load(), 0);
    // Neither the store nor the card was touched.
    EXPECT_EQ(vx::CurrentHeader->last_channel, 1);
    for (const pc::PortAccess& a : machine.port_trace())
      EXPECT_FALSE(a.port >= 0x220 && a.port <= 0x32F) << pc::FormatPortAccess(a);
  });
  host.StopAt(16);
  EXPECT_EQ(m.Run([] { navtest::StartNavigation(false, false); }), navtest::kScriptDone);
}

}  // namespace
