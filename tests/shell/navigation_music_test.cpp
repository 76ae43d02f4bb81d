// The music keys of the navigation loop: F1 and F2 restart song 1 or 2, F3 stops the music.
#include <gtest/gtest.h>

#include "navigation_fixture.h"
#include "player/tick_clock.h"
#include "shell/navigation.h"
#include "song/song_store.h"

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
    });
    host.Tap(25, kF1, 3);
    host.At(32, [](pc::Machine&) {
      EXPECT_EQ(LoadedSong(), 3);
      EXPECT_EQ(vx::PlayingFlag.load(), 1);
      EXPECT_EQ(vx::CurrentArticle, 1);
      EXPECT_EQ(vx::LeftColumn, 1);
    });
    host.StopAt(33);
    EXPECT_EQ(m.Run([mouse] { navtest::StartNavigation(mouse, true); }), navtest::kScriptDone);
  }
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
