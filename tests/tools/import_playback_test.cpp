// Imported modules played: their loudness against the module library's own player, render
// and pack taking modules, and the import command's messages.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/module_writers.h"
#include "../support/tool_files.h"
#include "tools/commands.h"
#include "tools/module_import.h"
#include "tools/pack_issue.h"
#include "tools/pack_picture.h"
#include "tools/render.h"

namespace {

using modfix::Cell;

// Envelope reads 2 * kWindow values per window because the rendered samples are interleaved
// stereo, so 2205 frames fill 4410 int16 values.
constexpr size_t kWindow = 2205;  // 50 ms at 44100 frames a second

// Four channels over one pattern of 64 rows: a looped tone at changing volumes, a second one
// stopped by key-offs, and a decaying noise burst played once. Nothing the song format lacks.
modfix::Module LoudnessModule() {
  modfix::Module m;
  m.channels = 4;
  modfix::Sample tone;
  // Each of the 64 frames steps the phase by pi/32, so the table holds exactly one sine period of
  // amplitude 90 (frame 16 is 90, frame 48 is -90).
  for (int i = 0; i < 64; ++i) tone.frames.push_back(static_cast<int16_t>(std::lround(90 * std::sin(i * M_PI / 32))));
  // Because the loop covers the whole period, a looped note keeps repeating the same sine without
  // a jump at the loop point.
  tone.loop = true, tone.loop_start = 0, tone.loop_end = 64;
  modfix::Sample burst;
  // A fixed seed makes the burst's samples the same on every run, so both players get identical
  // data from one run to the next.
  uint32_t seed = 12345;
  for (int i = 0; i < 6000; ++i) {
    // The arithmetic is on uint32_t, so the product wraps modulo 2^32 as the language defines.
    seed = seed * 1103515245 + 12345;
    // The burst fades by a factor of e every 1500 frames; at frame 1500 it is about 0.37 of its
    // start.
    const double decay = std::exp(-i / 1500.0);
    burst.frames.push_back(static_cast<int16_t>(std::lround(((seed >> 16) % 200 - 100) * decay)));
  }
  m.samples = {tone, burst};
  // Each instrument holds a single sample, in order: the first holds the tone and the second holds
  // the burst.
  for (int s = 0; s < 2; ++s) {
    modfix::Instrument ins;
    ins.samples = {s};
    m.instruments.push_back(ins);
  }
  modfix::Pattern p(64, 4);
  const int volumes[] = {64, 40, 16, 56, 28, 8, 48, 64};
  // Channel 0 restarts the tone every 8 rows, each time at the next volume in the table; for
  // example, row 24 uses volumes[3], which is 56.
  for (int r = 0; r < 64; r += 8) p.At(r, 0) = Cell{49, 1, volumes[r / 8]};
  for (int r = 0; r < 64; r += 16) {
    // Channel 1 starts notes at rows 4, 20, 36 and 52 and keys them off six rows later, at rows
    // 10, 26, 42 and 58.
    p.At(r + 4, 1) = Cell{37, 1, 48};
    p.At(r + 10, 1) = Cell{97, 0};  // key off
  }
  // Channel 2 starts the burst at rows 2, 14, 26, 38, 50 and 62.
  for (int r = 2; r < 64; r += 12) p.At(r, 2) = Cell{61, 2};
  p.At(40, 3) = Cell{44, 1, 64};
  p.At(44, 3) = Cell{97, 0};
  m.patterns = {p};
  return m;
}

// Returns the RMS loudness of the mono mix over each 50 ms window. A trailing part window is
// dropped. One pass of 64 rows lasts 7.68 s, which is 338688 frames, so it yields 153 windows.
std::vector<double> Envelope(const std::vector<int16_t>& stereo) {
  std::vector<double> env;
  for (size_t start = 0; start + 2 * kWindow <= stereo.size(); start += 2 * kWindow) {
    double sum = 0;
    for (size_t i = start; i < start + 2 * kWindow; i += 2) {
      // Averaging left and right compares overall loudness instead of the two sides separately.
      const double mono = (stereo[i] + stereo[i + 1]) / 2.0;
      sum += mono * mono;
    }
    env.push_back(std::sqrt(sum / kWindow));
  }
  return env;
}

// Gives the Pearson correlation of the first n values, where n is the shorter length, so the
// longer input's extra tail is ignored. The result does not change if either input is scaled or
// offset, so the two players' different gains don't affect it.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= n, mb /= n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

// The module as the module library's own player plays it once through, 44100 frames/s stereo.
std::vector<int16_t> LibraryPlays(const std::vector<uint8_t>& module) {
  std::vector<int16_t> out;
  xmp_context c = xmp_create_context();
  // On a load failure the context is still freed and an empty vector is returned. ADD_FAILURE is
  // non-fatal, so the caller's size assertion then stops the test.
  if (xmp_load_module_from_memory(c, module.data(), static_cast<long>(module.size())) != 0) {
    xmp_free_context(c);
    ADD_FAILURE() << "the module library refuses the module";
    return out;
  }
  // A format of 0 asks the library for 16-bit signed interleaved stereo, which matches what
  // Envelope expects.
  xmp_start_player(c, 44100, 0);
  xmp_frame_info info;
  while (xmp_play_frame(c) == 0) {
    xmp_get_frame_info(c, &info);
    // loop_count turns positive once the song wraps back to its start. The frame that reports this
    // is not appended, so exactly one pass is kept.
    if (info.loop_count > 0) break;
    const auto* frames = static_cast<const int16_t*>(info.buffer);
    // buffer_size counts bytes; halving it gives the number of int16 values, which is two per
    // stereo frame.
    out.insert(out.end(), frames, frames + info.buffer_size / 2);
  }
  // Teardown runs in the reverse order of setup: stop the player, release the module, then free
  // the context.
  xmp_end_player(c);
  xmp_release_module(c);
  xmp_free_context(c);
  return out;
}

std::vector<int16_t> WeRender(const std::vector<uint8_t>& song) {
  std::vector<int16_t> out;
  const tools::RenderOutcome outcome = tools::RenderSong(
      song, tools::RenderRequest{}, [&](const int16_t* f, size_t n) { out.insert(out.end(), f, f + 2 * n); });
  EXPECT_FALSE(outcome.refused) << outcome.report;
  return out;
}

TEST(ImportPlayback, LoudnessFollowsTheModuleLibrarysOwnPlayer) {
  const std::vector<uint8_t> module = modfix::XmBytes(LoudnessModule());
  const tools::ModuleImport imported = tools::ImportModule(module);
  ASSERT_TRUE(imported.ok) << imported.error;
  // With no losses, the imported song should sound like the module, so the two envelopes can be
  // compared directly.
  ASSERT_TRUE(imported.losses.empty()) << tools::LossList(imported.losses);

  const std::vector<double> ours = Envelope(WeRender(imported.song));
  const std::vector<double> theirs = Envelope(LibraryPlays(module));
  // More than 100 windows (over 5 s) keeps the correlation from resting on a few samples. The size
  // check that follows allows the two players to differ by up to 8 windows (0.4 s).
  ASSERT_GT(theirs.size(), 100u);
  // Both play the pattern once: 64 rows of 6 ticks at 50 ticks a second.
  EXPECT_NEAR(static_cast<double>(ours.size()), static_cast<double>(theirs.size()), 8.0);
  // The song's first row may wait for up to a row's ticks: the best of small lags counts.
  double best = -1;
  // Only our envelope is shifted, by 0 to 3 windows. Correlation truncates to the shorter input,
  // so the lag's dropped windows need no trimming elsewhere.
  for (size_t lag = 0; lag < 4; ++lag)
    best = std::max(best, Correlation(std::vector<double>(ours.begin() + lag, ours.end()), theirs));
  EXPECT_GT(best, 0.9);
}

class ModuleCommands : public ::testing::Test {
 protected:
  // Each call overwrites stderr_, so assertions on stderr_ see only the most recent command.
  int Capture(const std::function<int()>& run) {
    testing::internal::CaptureStderr();
    const int code = run();
    stderr_ = testing::internal::GetCapturedStderr();
    return code;
  }
  toolfix::ScratchDir dir_;
  std::string stderr_;
};

TEST_F(ModuleCommands, RenderImportsAModuleOnTheWay) {
  modfix::Module m = LoudnessModule();
  // The cell adds effect 7 with parameter 0x44 on channel 3 at row 1, which the importer must
  // report as a single tremolo loss.
  m.patterns[0].At(1, 3) = Cell{-1, 0, -1, 7, 0x44};  // tremolo: one loss
  const std::vector<uint8_t> module = modfix::XmBytes(m);
  toolfix::WriteBytes(dir_ / "song.xm", module);
  const std::string song_wav = (dir_ / "song.wav").string(), module_wav = (dir_ / "module.wav").string();
  ASSERT_EQ(Capture([&] {
              return tools::RunImport("import", {(dir_ / "song.xm").string(), (dir_ / "song.vxs").string()});
            }),
            0)
      << stderr_;
  // Requires that the first mention of song.xm is the start of the warning line, so nothing else
  // names the file before the warning.
  EXPECT_EQ(stderr_.find("song.xm (XM, 4 channels): not carried over exactly: tremolo x1\n"), stderr_.find("song.xm"))
      << stderr_;
  ASSERT_EQ(Capture([&] { return tools::RunRender({(dir_ / "song.vxs").string(), song_wav}); }), 0) << stderr_;
  // Rendering the .xm directly imports it on the way, so it must warn exactly as the import
  // command did.
  ASSERT_EQ(Capture([&] { return tools::RunRender({(dir_ / "song.xm").string(), module_wav}); }), 0) << stderr_;
  EXPECT_NE(stderr_.find("song.xm (XM, 4 channels): not carried over exactly: tremolo x1\n"), std::string::npos)
      << stderr_;
  EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 2) << "the warning and the summary: " << stderr_;
  // Byte-identical WAV files show that rendering a module means rendering its imported song.
  EXPECT_EQ(toolfix::ReadBytes(module_wav), toolfix::ReadBytes(song_wav));
}

TEST_F(ModuleCommands, ImportRefusalsAreOneLine) {
  std::filesystem::create_directories(dir_ / "folder.xm");
  toolfix::WriteBytes(dir_ / "noise.it", std::vector<uint8_t>(3000, 0x55));
  struct Case {
    std::string in;
    std::string message;
  };
  const Case cases[] = {
      {(dir_ / "folder.xm").string(), "folder.xm: is a folder, not a module"},
      {(dir_ / "missing.s3m").string(), "missing.s3m: cannot be opened"},
      {(dir_ / "noise.it").string(), "noise.it: the module library cannot read it: not a format it knows"},
      {"/proc/self/mem", "/proc/self/mem: cannot be read: Input/output error"},  // every read fails there
  };
  for (const Case& c : cases) {
    // Every refusal exits with 1, writes exactly one line, and leaves no output file behind.
    EXPECT_EQ(Capture([&] { return tools::RunImport("import", {c.in, (dir_ / "out.vxs").string()}); }), 1);
    EXPECT_NE(stderr_.find(c.message), std::string::npos) << stderr_;
    EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.vxs"));
  }
  // When only the input path is given, the import command exits with 64 rather than 1.
  EXPECT_EQ(Capture([&] { return tools::RunImport("import", {(dir_ / "noise.it").string()}); }), 64);
  EXPECT_EQ(Capture([&] { return tools::RunRender({(dir_ / "folder.xm").string(), (dir_ / "o.wav").string()}); }), 1);
  EXPECT_NE(stderr_.find("folder.xm: "), std::string::npos) << stderr_;
  EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
}

// The song file replaces OUT whole, or OUT stays as it was; a folder or a device given as OUT
// is never removed (a copy of /dev/full's node stands in for the real one).
TEST_F(ModuleCommands, ImportWritesItsOutputWholeOrNotAtAll) {
  const std::vector<uint8_t> module = modfix::XmBytes(LoudnessModule());
  toolfix::WriteBytes(dir_ / "song.xm", module);
  toolfix::WriteBytes(dir_ / "noise.it", std::vector<uint8_t>(3000, 0x55));
  std::filesystem::create_directories(dir_ / "folder");
  std::vector<std::pair<std::string, std::string>> cases = {
      {"folder", "cannot be written: Is a directory"},
      {"no/out.vxs", "cannot be written: No such file or directory"},
  };
  // The node may fail to be made, so the no-space case runs only when it exists.
  if (toolfix::MakeDeviceNode(dir_ / "full", 1, 7))
    cases.push_back({"full", "cannot be written: No space left on device"});
  for (const auto& [out, message] : cases) {
    const std::string path = (dir_ / out).string();
    EXPECT_EQ(Capture([&] { return tools::RunImport("import", {(dir_ / "song.xm").string(), path}); }), 1);
    // The whole of stderr must be one line: the tool's name, the output path, then the reason.
    EXPECT_EQ(stderr_, "vornelux-tool: " + path + ": " + message + "\n");
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
  // The device node is still there exactly when it was made.
  EXPECT_EQ(std::filesystem::is_character_file(dir_ / "full"), cases.size() == 3);
  const std::string out = (dir_ / "out.vxs").string();
  toolfix::WriteBytes(out, {'k', 'e', 'e', 'p'});
  // An unreadable input must leave the earlier contents of OUT untouched.
  EXPECT_EQ(Capture([&] { return tools::RunImport("import", {(dir_ / "noise.it").string(), out}); }), 1);
  EXPECT_EQ(toolfix::ReadBytes(out), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(Capture([&] { return tools::RunImport("import", {(dir_ / "song.xm").string(), out}); }), 0) << stderr_;
  // A successful import replaces OUT with exactly the bytes ImportModule produces.
  EXPECT_EQ(toolfix::ReadBytes(out), tools::ImportModule(module).song);
}

TEST_F(ModuleCommands, PackTakesAnyModuleFormat) {
  const auto palette = tools::TitlePalette();
  toolfix::WriteBytes(dir_ / "src/articles/1.txt", {'#', ' ', 'C', '\n'});
  std::filesystem::create_directories(dir_ / "src/art");
  tools::WritePng((dir_ / "src/art/title.png").string(), {640, 249, std::vector<tools::Rgb>(640 * 249, palette[0])});
  tools::WritePng((dir_ / "src/art/logo.png").string(), {640, 96, std::vector<tools::Rgb>(640 * 96, palette[0])});
  const modfix::Module m = LoudnessModule();
  const std::vector<uint8_t> it = modfix::ItBytes(m), s3m = modfix::S3mBytes(m);
  toolfix::WriteBytes(dir_ / "src/songs/song1.it", it);
  toolfix::WriteBytes(dir_ / "src/songs/song2.s3m", s3m);
  // PackIssue returns the article count, which is 1 here because the source has a single article.
  ASSERT_EQ(Capture([&] { return tools::PackIssue((dir_ / "src").string(), (dir_ / "issue").string()); }), 1);
  // Each song slot must hold exactly what importing its module yields, whether the module is IT or
  // S3M.
  EXPECT_EQ(toolfix::ReadBytes(dir_ / "issue/DATA.005"), tools::ImportModule(it).song);
  EXPECT_EQ(toolfix::ReadBytes(dir_ / "issue/DATA.006"), tools::ImportModule(s3m).song);
  EXPECT_EQ(stderr_, "") << "nothing lost";
}

}  // namespace
