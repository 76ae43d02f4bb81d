// pack: an authoring folder made here, packed, and the six files read back byte by byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tools/commands.h"
#include "tools/cp437.h"
#include "tools/markup.h"
#include "tools/pack_fault.h"
#include "tools/pack_issue.h"
#include "tools/pack_picture.h"
#include "tools/song_writer.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file into a byte vector through the stream buffer, with no text translation.
std::vector<uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string t = s.str();
  return {t.begin(), t.end()};
}

void Put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A picture of colour `background` with one pixel of colour `ink`, in the title palette's RGB.
tools::Image Picture(int width, int height, int x, int y, int ink) {
  const auto palette = tools::TitlePalette();
  // Every pixel starts as palette[0] and only (x, y) gets palette[ink]. The packed planes should
  // then show one lit bit in each plane the ink colour uses.
  tools::Image image{width, height, std::vector<tools::Rgb>(width * height, palette[0])};
  image.pixels[y * width + x] = palette[ink];
  return image;
}

std::vector<uint8_t> SmallSong() {
  tools::SongImage song = tools::NewSong("test");
  song.header.last_channel = 3;
  song.order.entries[0] = 0;
  std::vector<uint8_t> rows = {0x20, 49, 1, 0};  // channel 0: note 49, instrument 1
  // The 63 zero bytes after the row's closing 0 make up the rest of the pattern's rows.
  rows.resize(rows.size() + 63, 0);
  song.patterns.push_back(rows);
  tools::SongInstrument ins;
  ins.record.default_volume = 64;
  ins.record.c2_rate = 8363;
  ins.sample.assign(100, 0x80);
  song.instruments.push_back(ins);
  return tools::SongFileBytes(song);
}

class PackFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name plus the process id gives each test and each process its own folder.
    // remove_all clears whatever an earlier interrupted run left there.
    root_ = fs::temp_directory_path() / ("vx_pack_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    src_ = root_ / "src";
    out_ = root_ / "out";
    // The contents article's @links is filled with one line per other article. Alpha exercises the
    // drop cap, and Beta is a plain paragraph long enough to wrap.
    Put(src_ / "articles/01-contents.txt", "# Contents\n\n@links\n");
    Put(src_ / "articles/02-alpha.txt",
        "# Alpha\n\n^once upon a time there was a reader that showed\nits pages in two columns.\n");
    Put(src_ / "articles/03-beta.txt",
        "# Beta\n\nThe quick brown fox jumps over the lazy dog and then runs off into the woods.\n");
    fs::create_directories(src_ / "art");
    // WritePng returns an empty string on success and an error text otherwise. The title pixel at
    // (3, 124) has colour 5 and the logo pixel at (8, 10) has colour 9;
    // PutsAPicturePixelIntoItsPlanes checks both.
    EXPECT_EQ(tools::WritePng((src_ / "art/title.png").string(), Picture(640, 249, 3, 124, 5)), "");
    EXPECT_EQ(tools::WritePng((src_ / "art/logo.png").string(), Picture(640, 96, 8, 10, 9)), "");
    const std::vector<uint8_t> song = SmallSong();
    // Both song slots get the same bytes, which pack must copy unchanged into DATA.005 and
    // DATA.006.
    Put(src_ / "songs/song1.vxs", std::string(song.begin(), song.end()));
    Put(src_ / "songs/song2.vxs", std::string(song.begin(), song.end()));
  }
  void TearDown() override { fs::remove_all(root_); }

  // The fault's full message, or "" when pack succeeds.
  std::string PackFaultMessage() {
    // Only PackFault is caught, so any other exception fails the test.
    try {
      tools::PackIssue(src_.string(), out_.string());
    } catch (const tools::PackFault& fault) {
      return fault.Describe();
    }
    return "";
  }

  // Line `line` (from 0) of article `n` (from 1), from the packed files.
  std::string ArticleLine(int n, int line) {
    // DATA.002 holds 4 bytes per article, whose first two are the article's byte length, low byte
    // first. DATA.001 holds the articles back to back as 40-byte lines.
    const auto index = Bytes(out_ / "DATA.002");
    const auto text = Bytes(out_ / "DATA.001");
    size_t offset = 0;
    for (int i = 1; i < n; ++i) offset += index[4 * (i - 1)] | (index[4 * (i - 1) + 1] << 8);
    return std::string(text.begin() + offset + 40 * line, text.begin() + offset + 40 * line + 40);
  }

  fs::path root_, src_, out_;
};

TEST_F(PackFolder, WritesTheSixFilesWithTheirSizes) {
  ASSERT_EQ(PackFaultMessage(), "");
  // 60000 bytes are three planes of 20000 for the title. 30720 bytes are four planes of 7680 for
  // the logo.
  EXPECT_EQ(fs::file_size(out_ / "DATA.003"), 60000u);
  EXPECT_EQ(fs::file_size(out_ / "DATA.004"), 30720u);
  EXPECT_EQ(Bytes(out_ / "DATA.005"), SmallSong());
  EXPECT_EQ(Bytes(out_ / "DATA.006"), SmallSong());
  // Contents: heading, its rule, a blank, two link lines. Alpha: heading, rule, blank, two
  // lines beside the drop cap. Beta: heading, rule, blank, two wrapped lines.
  const std::vector<uint8_t> index = Bytes(out_ / "DATA.002");
  // Each article is five 40-byte lines, that is 200 bytes, stored as 200, 0 with two zero bytes
  // after. DATA.001 is then 3 × 200 = 600 bytes.
  const std::vector<uint8_t> expected = {200, 0, 0, 0, 200, 0, 0, 0, 200, 0, 0, 0};
  EXPECT_EQ(index, expected);
  EXPECT_EQ(fs::file_size(out_ / "DATA.001"), 600u);
}

TEST_F(PackFolder, MakesOneLinkLinePerArticleFromItsTitle) {
  ASSERT_EQ(PackFaultMessage(), "");
  // A link line is a '"' in the first position, a space, byte 0x10, a space, then the title,
  // padded to 40 columns: 4 + 5 + 31 = 40 for Alpha.
  EXPECT_EQ(ArticleLine(1, 3), "\" \x10 Alpha" + std::string(31, ' '));
  EXPECT_EQ(ArticleLine(1, 4), "\" \x10 Beta" + std::string(32, ' '));
  // Every other line of the contents keeps its first position blank, so it opens nothing.
  for (int line : {0, 1, 2}) EXPECT_EQ(ArticleLine(1, line)[0], ' ') << line;
}

TEST_F(PackFolder, WrapsParagraphsAtFortyCharacters) {
  ASSERT_EQ(PackFaultMessage(), "");
  // A blank margin and 39 characters of text.
  EXPECT_EQ(ArticleLine(3, 3), " The quick brown fox jumps over the lazy");
  // The second wrapped line keeps its margin and is padded with spaces to the full 40 columns.
  EXPECT_EQ(ArticleLine(3, 4), " dog and then runs off into the woods.  ");
}

TEST_F(PackFolder, DrawsADropCapWithTheTwoTallCodes) {
  ASSERT_EQ(PackFaultMessage(), "");
  const std::string first = ArticleLine(2, 3), second = ArticleLine(2, 4);
  // Column 0 stays the blank margin, and the cap takes column 1 on both lines.
  EXPECT_EQ(first[0], ' ');
  // For a letter L, the upper half of the cap is byte 128 + 2 × (L − 'A') and the lower half is
  // the next byte: 'O' gives 156 and 157.
  EXPECT_EQ(static_cast<uint8_t>(first[1]), 128 + 2 * ('O' - 'A'));
  EXPECT_EQ(static_cast<uint8_t>(second[1]), 129 + 2 * ('O' - 'A'));
  // The cap's letter is taken out of the word, so the text goes on with "nce". The text wraps
  // within the 38 columns left beside the cap.
  EXPECT_EQ(first.substr(2), " nce upon a time there was a reader   ");
  EXPECT_EQ(second.substr(2), " that showed its pages in two columns.");
}

TEST_F(PackFolder, PutsAPicturePixelIntoItsPlanes) {
  ASSERT_EQ(PackFaultMessage(), "");
  // Picture row 124 is screen row 220: block rows 0 and 125. Colour 5 = planes 0 and 2.
  const auto title = Bytes(out_ / "DATA.003");
  for (int block_row : {0, 125}) {
    // x = 3 falls in byte 0 at mask 0x80 >> 3 = 0x10. Each plane is 20000 bytes of 80-byte rows,
    // and plane 1 stays clear because colour 5 does not use it.
    EXPECT_EQ(title[0 * 20000 + block_row * 80], 0x10) << block_row;
    EXPECT_EQ(title[1 * 20000 + block_row * 80], 0x00) << block_row;
    EXPECT_EQ(title[2 * 20000 + block_row * 80], 0x10) << block_row;
  }
  // Logo row 10, x 8: byte 1, bit 7. Colour 9 = planes 0 and 3.
  const auto logo = Bytes(out_ / "DATA.004");
  // Logo planes lie 7680 bytes apart, each 96 rows of 80 bytes. Row 10, byte 1 is at 10 × 80 + 1 =
  // 801 within each plane.
  const std::vector<uint8_t> planes = {logo[10 * 80 + 1], logo[7680 + 10 * 80 + 1], logo[2 * 7680 + 10 * 80 + 1],
                                       logo[3 * 7680 + 10 * 80 + 1]};
  EXPECT_EQ(planes, (std::vector<uint8_t>{0x80, 0, 0, 0x80}));
  // Nothing else is lit.
  int lit = 0;
  // Counts non-zero bytes. Background colour 0 sets no plane, so only the two bytes of the ink
  // pixel may be lit.
  for (uint8_t b : logo) lit += b != 0;
  EXPECT_EQ(lit, 2);
}

TEST_F(PackFolder, FollowsTheOrderFile) {
  // order.list puts Beta second, so the contents links to Beta first and article 2 is Beta.
  Put(src_ / "articles/order.list", "01-contents.txt\n03-beta.txt\n02-alpha.txt\n");
  ASSERT_EQ(PackFaultMessage(), "");
  EXPECT_EQ(ArticleLine(1, 3).substr(0, 8), "\" \x10 Beta");
  EXPECT_EQ(ArticleLine(2, 0).find("Beta"), 18u);
}

struct BadInput {
  const char* name;
  std::function<void(const fs::path&)> spoil;
  const char* message;
};

// Joins the fixture's freshly built folder with a parameter that spoils one part of it.
class PackRefuses : public PackFolder, public ::testing::WithParamInterface<BadInput> {};

TEST_P(PackRefuses, WithTheFileAndLine) {
  GetParam().spoil(src_);
  const std::string message = PackFaultMessage();
  EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
  // A refused pack must not leave even the first data file behind.
  EXPECT_FALSE(fs::exists(out_ / "DATA.001"));
}

// 301 lines of one verbatim block: the 301st (source line 302) is the first past 12000 bytes.
std::string LongArticle() {
  std::string text = "```\n";
  for (int i = 0; i < 301; ++i) text += "line " + std::to_string(i + 2) + "\n";
  return text + "```\n";
}

// Each case breaks the built folder one way, and the expected text names the file and, for text
// faults, the 1-based source line. Blank lines and '%' lines in order.list still count toward its
// line numbers. In code page 437, é is byte 130, which lies in the 128 to 177 range the tall
// letter codes take; pack refuses it like any unencodable character.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PackRefuses,
    ::testing::Values(
        BadInput{"Unencodable",
                 [](const fs::path& s) { Put(s / "articles/02-alpha.txt", "# Alpha\n\nFine.\nSnow \u2603 here.\n"); },
                 "02-alpha.txt:4: character U+2603"},
        BadInput{"AccentOnATallLetterCode",
                 [](const fs::path& s) { Put(s / "articles/03-beta.txt", "# Beta\n\nCaf\u00e9\n"); },
                 "03-beta.txt:3: character U+00E9"},
        BadInput{"MalformedUtf8", [](const fs::path& s) { Put(s / "articles/03-beta.txt", "# Beta\n\xff\n"); },
                 "03-beta.txt:2: malformed UTF-8"},
        BadInput{"TooLong", [](const fs::path& s) { Put(s / "articles/03-beta.txt", LongArticle()); },
                 "03-beta.txt:302: the article passes 12000 bytes"},
        BadInput{"TallZ", [](const fs::path& s) { Put(s / "articles/03-beta.txt", "# Beta\n\n^Zebra\n"); },
                 "03-beta.txt:3: a drop cap needs a letter A..Y"},
        BadInput{"LongTitle",
                 [](const fs::path& s) { Put(s / "articles/03-beta.txt", "\n# " + std::string(37, 'T') + "\n"); },
                 "03-beta.txt:2: the title is longer"},
        BadInput{"WideVerbatim",
                 [](const fs::path& s) { Put(s / "articles/03-beta.txt", "```\n" + std::string(40, '=') + "\n```\n"); },
                 "03-beta.txt:2: the line is wider than 39"},
        BadInput{"UnknownDirective", [](const fs::path& s) { Put(s / "articles/03-beta.txt", "@page\n"); },
                 "03-beta.txt:1: unknown directive"},
        BadInput{"PictureSize",
                 [](const fs::path& s) { tools::WritePng((s / "art/title.png").string(), Picture(320, 200, 0, 0, 1)); },
                 "title.png: the picture is 320x200; it must be 640x249"},
        BadInput{"LogoSize",
                 [](const fs::path& s) { tools::WritePng((s / "art/logo.png").string(), Picture(640, 95, 0, 0, 1)); },
                 "logo.png: the picture is 640x95; it must be 640x96"},
        BadInput{"MissingPicture", [](const fs::path& s) { fs::remove(s / "art/title.png"); },
                 "title.png: the picture is missing"},
        BadInput{"NotAPng", [](const fs::path& s) { Put(s / "art/logo.png", "GIF89a"); },
                 "logo.png: not a readable PNG"},
        BadInput{"TruncatedSong",
                 [](const fs::path& s) {
                   // Cutting 40 bytes off the end makes the song check refuse song2, with a
                   // message that starts at a byte position.
                   auto song = SmallSong();
                   song.resize(song.size() - 40);
                   Put(s / "songs/song2.vxs", std::string(song.begin(), song.end()));
                 },
                 "song2.vxs: byte"},
        BadInput{"MissingSong", [](const fs::path& s) { fs::remove(s / "songs/song1.vxs"); },
                 "song1.vxs: the song is missing"},
        BadInput{"OrderFileNamesNothing",
                 [](const fs::path& s) { Put(s / "articles/order.list", "01-contents.txt\n\n04-gamma.txt\n"); },
                 "order.list:3: no article file '04-gamma.txt'"},
        BadInput{"OrderFileNamesAnAbsolutePath",
                 [](const fs::path& s) { Put(s / "articles/order.list", "01-contents.txt\n/etc/hostname\n"); },
                 "order.list:2: '/etc/hostname' lies outside the folder of articles"},
        BadInput{"OrderFileStepsUp",
                 [](const fs::path& s) {
                   // The target file really exists one level up. The refusal therefore comes from
                   // the path leaving the articles folder, not from a missing file.
                   Put(s / "outside.txt", "# Outside\n");
                   Put(s / "articles/order.list", "01-contents.txt\n% a comment\n../outside.txt\n");
                 },
                 "order.list:3: '../outside.txt' lies outside the folder of articles"},
        BadInput{"SecondLinks",
                 [](const fs::path& s) { Put(s / "articles/01-contents.txt", "# Contents\n\n@links\n\n@links\n"); },
                 "01-contents.txt:5: a second @links (the first is on line 3)"},
        BadInput{"OrderFileIsAFolder", [](const fs::path& s) { fs::create_directories(s / "articles/order.list"); },
                 "order.list: is a folder, not a list of article files"},
        BadInput{"SongIsAFolder",
                 [](const fs::path& s) {
                   // A folder in the song's place must be reported as such, not read as an empty
                   // or unreadable file.
                   fs::remove(s / "songs/song1.vxs");
                   fs::create_directories(s / "songs/song1.vxs");
                 },
                 "song1.vxs: is a folder, not a song file"},
        BadInput{"PictureIsAFolder",
                 [](const fs::path& s) {
                   fs::remove(s / "art/title.png");
                   fs::create_directories(s / "art/title.png");
                 },
                 "title.png: is a folder, not a PNG picture"},
        BadInput{"ArticlesFolderCannotBeRead",
                 [](const fs::path& s) {
                   fs::remove_all(s / "articles");
                   // The link named articles points at itself, so reading it fails with the
                   // system's too-many-links error, and the message carries that error's text.
                   fs::create_directory_symlink("articles", s / "articles");
                 },
                 "articles: cannot be read: Too many levels of symbolic links"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackFolder, RunPackExitsWithOneOnAFault) {
  // One fault lies in an article's text and one comes from the file system. RunPack must turn each
  // into exit code 1 with exactly one line on standard error.
  const BadInput faults[] = {
      {"InTheMarkup", [](const fs::path& s) { Put(s / "articles/02-alpha.txt", "# Alpha\n\n\u2603\n"); },
       "02-alpha.txt:3:"},
      {"InTheFileSystem",
       [](const fs::path& s) {
         fs::remove_all(s / "songs");
         fs::create_directory_symlink("songs", s / "songs");
       },
       "song1.vxs: cannot be read: Too many levels of symbolic links"},
  };
  for (const BadInput& fault : faults) {
    // Rebuilds the folder from scratch before each case, because the fixture's own SetUp ran only
    // once for this test.
    SetUp();
    fault.spoil(src_);
    ::testing::internal::CaptureStderr();
    const int code = tools::RunPack({src_.string(), out_.string()});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1) << fault.name;
    EXPECT_NE(err.find(fault.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// A pack that fails while putting the files in place leaves the issue that was there before,
// every one of its files, and the other files of the folder.
TEST_F(PackFolder, AFileThatCannotBeReplacedLeavesTheOldIssueWhole) {
  // The first pack gives a complete issue that must survive the failing second pack.
  ASSERT_EQ(PackFaultMessage(), "");
  Put(out_ / "notes.txt", "mine");
  std::vector<std::vector<uint8_t>> before;
  // DATA.003 is left out because it is replaced by a folder below.
  for (const char* name : {"DATA.001", "DATA.002", "DATA.004", "DATA.005", "DATA.006"})
    before.push_back(Bytes(out_ / name));
  fs::remove(out_ / "DATA.003");
  // A folder that holds a file cannot be overwritten by a file, nor removed by a plain remove, so
  // putting the new DATA.003 in place must fail.
  fs::create_directories(out_ / "DATA.003/inside");
  // The article is changed so a new pack would differ from the old issue. Unchanged files then
  // show that the old ones were kept rather than rewritten with the same bytes.
  Put(src_ / "articles/03-beta.txt", "# Beta, longer now\n\nA second paragraph follows the first.\n");
  EXPECT_EQ(PackFaultMessage(),
            (out_ / "DATA.003").string() + ": a folder stands where the data file goes; nothing was written");
  std::vector<std::vector<uint8_t>> after;
  for (const char* name : {"DATA.001", "DATA.002", "DATA.004", "DATA.005", "DATA.006"})
    after.push_back(Bytes(out_ / name));
  EXPECT_EQ(after, before);
  EXPECT_EQ(Bytes(out_ / "notes.txt"), std::vector<uint8_t>({'m', 'i', 'n', 'e'}));
  // Nothing is left beside the folder either.
  std::vector<std::string> beside;
  // Any entry under root besides out and src would be something the failed pack left behind.
  for (const auto& entry : fs::directory_iterator(root_)) beside.push_back(entry.path().filename().string());
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"out", "src"}));
}

TEST_F(PackFolder, RunPackRefusesABadCommandLine) {
  ::testing::internal::CaptureStderr();
  // Only one argument is given where two are needed. 64 is the usage-error code of the sysexits
  // convention.
  EXPECT_EQ(tools::RunPack({src_.string()}), 64);
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
