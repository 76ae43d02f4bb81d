// The player driving the emulated card: the same song gives the same sound, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "tiny_song.h"

namespace {

using tiny::Command;
using tiny::Note;
using tiny::NoteCommand;
using tiny::Pattern;
using tiny::Row;

// Two seconds of the card's output while a tiny song with slides, vibrato, arpeggio and a
// retrigger plays from start-up on.
std::vector<int16_t> RenderTinySong() {
  pc::Machine m{pc::MachineConfig{}};
  std::vector<int16_t> sound;
  m.SetAudioSink([&](const int16_t* frames, size_t n) { sound.insert(sound.end(), frames, frames + 2 * n); });
  tiny::Song song;
  m.Run([&] {
    tiny::PlayerAsStarted();
    song.Instrument(1, 8363, 48);
    song.Instrument(2, 16000, 30);
    std::vector<uint8_t> saw(300), square(64);
    for (size_t i = 0; i < saw.size(); ++i) saw[i] = static_cast<uint8_t>(i * 255 / saw.size());
    for (size_t i = 0; i < square.size(); ++i) square[i] = i < 32 ? 0x20 : 0xE0;
    song.Sample(1, saw);
    song.Sample(2, square);
    song.SetPattern(0, Pattern({Row({Note(0, 37, 1), NoteCommand(1, 49, 2, 0, 0x37)}), Row({Command(0, 4, 0x46)}),
                                Row({Command(0, 2, 3), NoteCommand(2, 40, 1, 14, 0x92)}),
                                Row({Command(1, 10, 0x04), Command(0, 13, 0)})}));
    song.Order({0, 0});
    vx::StartSound(0x220);
    song.Install();
    vx::StartSong(0, 0);
    m.SleepUntil(2 * pc::kUnitsPerSecond, false);
    vx::StopSong();
    vx::StopSound();
  });
  song.Remove();
  return sound;
}

TEST(PlayerSound, TwoRunsOfTheSameSongRenderTheSameBytes) {
  const std::vector<int16_t> first = RenderTinySong();
  const std::vector<int16_t> second = RenderTinySong();
  ASSERT_EQ(first.size(), 2u * 2u * 44100u);
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](int16_t v) { return v > 1000 || v < -1000; }));
  EXPECT_TRUE(first == second);
}

}  // namespace
