// unpack: a small issue made here, exported, and its texts, HTML and pictures read back.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>

#include "../support/tool_files.h"
#include "tools/commands.h"
#include "tools/song_wav.h"

namespace {

namespace fs = std::filesystem;

// A line of exactly 40 characters.
std::string Line(const std::string& text) { return text + std::string(40 - text.size(), ' '); }

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Colour i of the title sequence, as 8-bit components.
Rgb TitleRgb(int i) {
  // Widens a 6-bit component to 8 bits by copying its top two bits into the low ones: for i = 2
  // the components 8, 21 and 37 become 32, 85 and 150. The pixel checks below name colours by
  // their index i in this sequence.
  auto expand = [](int c) { return (c << 2) | (c >> 4); };
  return {expand(4 * i), expand(3 * i + 15), expand(2 * i + 33)};
}

// Decoded pixels, three bytes per pixel with rows back to back; width and height stay 0 when
// reading fails, so the size assertions catch a bad file before any At call.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    // Byte offset of pixel (x, y): in a 640-wide picture, (1, 124) starts at 3 * (124 * 640 + 1) =
    // 238083.
    const size_t i = 3 * (static_cast<size_t>(y) * width + x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Png ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  // Uses libpng's simplified API; a file that cannot be opened or parsed leaves the result empty.
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return png;
  // Asking for 8-bit RGB makes libpng convert whatever the file holds, so At can assume three
  // bytes per pixel.
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use the packed stride; if finishing fails, width stays 0
  // although the buffer was already sized.
  if (png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) {
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
  }
  return png;
}

// Each test edits files_ and folders_, starting from the issue built in the constructor, then
// calls Run; dir_ holds both the input and the output folder.
class Unpack : public ::testing::Test {
 protected:
  Unpack() {
    // The contents page: a heading, two link lines, and a line whose first character is
    // only drawn blank.
    const std::string contents =
        Line(" CONTENTS") + Line("\"Second article") + Line("Xnot a link") + Line("\"Third article");
    // Article 2: a tall H over two lines, an accented letter, a quote mark that is no link
    // outside the contents page.
    std::string second = Line(
                             "\x8E"
                             "ello gro\xE1") +
                         Line(
                             "\x8F"
                             " world") +
                         "\"quoted";
    // The contents page is 4 * 40 = 160 bytes and the second article 40 + 40 + 7 = 87, so the
    // texts hold 247 bytes.
    files_["DATA.001"] = Bytes(contents + second);
    // Article 3 has size 0 and is exported as an empty text file.
    files_["DATA.002"] = Sizes({static_cast<int32_t>(contents.size()), static_cast<int32_t>(second.size()), 0});
    // Three planes of 20000 bytes, each 250 rows of 80 bytes; a byte's 0x80 bit is its leftmost
    // pixel and 0x01 its rightmost, so 0x01 in byte 79 is x 639.
    std::vector<uint8_t> title(60000, 0);
    title[20000 + 125 * 80] = 0x80;      // plane 1, block row 125: screen row 220, x 0
    title[0] = 0x80;                     // plane 0, block row 0: never seen
    title[40000 + 1 * 80 + 79] = 0x01;   // plane 2, block row 1: screen row 219, x 639
    title[2 * 20000 + 249 * 80] = 0x80;  // plane 2, block row 249: screen row 344, x 0
    files_["DATA.003"] = title;
    // Four planes of 7680 bytes, each 96 rows of 80; a pixel's expected colour is the sum of 1 <<
    // plane over the planes that set it.
    std::vector<uint8_t> logo(30720, 0);
    logo[3 * 7680 + 95 * 80] = 0x80;     // plane 3, row 95, x 0
    logo[0 * 7680 + 0 * 80 + 1] = 0x40;  // plane 0, row 0, x 9
    files_["DATA.004"] = logo;
    // Two different songs, so song1.wav and song2.wav can be told apart by their lengths.
    files_["DATA.005"] = toolfix::SmallSong();
    files_["DATA.006"] = toolfix::SmallSong(2);
  }

  static std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
  // Packs each size as a 32-bit little-endian value, the index's layout; -3 becomes FD FF FF FF.
  static std::vector<uint8_t> Sizes(const std::vector<int32_t>& sizes) {
    std::vector<uint8_t> b;
    for (int32_t s : sizes)
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(s) >> (8 * i)));
    return b;
  }

  int Run() {
    // The input folder is rebuilt on every call, so a case that erased or shortened a file leaves
    // nothing behind for the next; the output folder is not cleared here, so a test that runs
    // several times removes it itself.
    fs::remove_all(dir_ / "in");
    fs::create_directories(dir_ / "in");
    for (const auto& [name, bytes] : files_) toolfix::WriteBytes(dir_ / "in" / name, bytes);
    for (const std::string& name : folders_) fs::create_directories(dir_ / "in" / name);
    // Stderr is captured around the whole run, so tests can check both the exit code and the exact
    // message lines.
    testing::internal::CaptureStderr();
    const int code = tools::RunUnpack({(dir_ / "in").string(), (dir_ / "out").string()});
    stderr_ = testing::internal::GetCapturedStderr();
    return code;
  }

  toolfix::ScratchDir dir_;
  std::map<std::string, std::vector<uint8_t>> files_;
  std::vector<std::string> folders_;
  std::string stderr_;
};

TEST_F(Unpack, ArticlesAsTextWithTallLettersAndCodePage437) {
  ASSERT_EQ(Run(), 0) << stderr_;
  // Each 40-byte line ends in a newline; on the contents page the first character of every line,
  // link marker or not, comes out as a space.
  EXPECT_EQ(toolfix::ReadText(dir_ / "out/articles/01.txt"), Line(" CONTENTS") + "\n" + Line(" Second article") + "\n" +
                                                                 Line(" not a link") + "\n" + Line(" Third article") +
                                                                 "\n");
  const std::string second = toolfix::ReadText(dir_ / "out/articles/02.txt");
  // The two-byte UTF-8 ß would make Line pad one space short, so the padding is spelled out: 10
  // characters then 30 spaces. The tall letter's upper half becomes H and its lower half a space,
  // and the unpadded last input line is padded to 40 in the export.
  EXPECT_EQ(second, "Hello gro\u00DF" + std::string(30, ' ') + "\n" + Line("  world") + "\n" + Line("\"quoted") + "\n");
  EXPECT_EQ(toolfix::ReadText(dir_ / "out/articles/03.txt"), "");
}

TEST_F(Unpack, HtmlLinksTheContentsLinesToTheirArticles) {
  ASSERT_EQ(Run(), 0) << stderr_;
  const std::string html = toolfix::ReadText(dir_ / "out/issue.html");
  // The link lines' order gives the targets: the first marker links to article 2, the second to
  // article 3.
  EXPECT_NE(html.find("<a href=\"#article-2\">" + Line(" Second article") + "</a>"), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"#article-3\">" + Line(" Third article") + "</a>"), std::string::npos) << html;
  // The X line carries no link, so its text must never follow an anchor's opening tag.
  EXPECT_EQ(html.find("\">" + Line(" not a link")), std::string::npos) << html;
  for (const char* id : {"id=\"article-1\"", "id=\"article-2\"", "id=\"article-3\""})
    EXPECT_NE(html.find(id), std::string::npos) << id;
  // Outside the contents page the quote mark is text, and it is escaped for HTML.
  EXPECT_NE(html.find("&quot;quoted"), std::string::npos);
}

TEST_F(Unpack, PicturesInTheTitleSequencesColours) {
  ASSERT_EQ(Run(), 0) << stderr_;
  const Png title = ReadPng(dir_ / "out/title.png");
  ASSERT_EQ(title.width, 640);
  // The picture keeps 249 rows; PNG row y shows screen row y + 96, so screen rows 96 to 344.
  ASSERT_EQ(title.height, 249);
  // Plane 1 alone gives colour 2.
  EXPECT_EQ(title.At(0, 220 - 96), TitleRgb(2));
  EXPECT_EQ(title.At(639, 219 - 96), TitleRgb(4));
  // Plane 2 alone gives colour 4, here on the last picture row, 344 - 96 = 248.
  EXPECT_EQ(title.At(0, 344 - 96), TitleRgb(4));
  // Only the byte's top bit was set, so the next pixel keeps colour 0.
  EXPECT_EQ(title.At(1, 220 - 96), TitleRgb(0));
  const Png logo = ReadPng(dir_ / "out/logo.png");
  ASSERT_EQ(logo.width, 640);
  ASSERT_EQ(logo.height, 96);
  // Plane 3 alone gives colour 8; the logo uses the same colour sequence as the title.
  EXPECT_EQ(logo.At(0, 95), TitleRgb(8));
  // Byte 1 with 0x40 is the second pixel of the second byte: x = 8 + 1 = 9.
  EXPECT_EQ(logo.At(9, 0), TitleRgb(1));
  EXPECT_EQ(logo.At(8, 0), TitleRgb(0));
}

TEST_F(Unpack, SongsAsWav) {
  ASSERT_EQ(Run(), 0) << stderr_;
  for (const char* name : {"song1.wav", "song2.wav"}) {
    const std::vector<uint8_t> wav = toolfix::ReadBytes(dir_ / "out" / name);
    // The file is a 44-byte header then samples; the 32-bit value at offset 40 is the data size,
    // which must equal everything after the header.
    ASSERT_GT(wav.size(), 44u) << name;
    EXPECT_EQ(toolfix::Le32(wav, 40), wav.size() - 44) << name;
  }
  // Each song ends where it plays position 0 again: after 64 and after 128 rows of 6 ticks.
  const auto one = fs::file_size(dir_ / "out/song1.wav") - 44, two = fs::file_size(dir_ / "out/song2.wav") - 44;
  // Comparing the ratio of the data sizes, not the sizes themselves, makes the check independent
  // of the sample rate and the bytes per frame.
  EXPECT_NEAR(static_cast<double>(two) / static_cast<double>(one), 774.0 / 390.0, 0.0001);
}

TEST_F(Unpack, MissingAndShortFilesAreNamed) {
  // Each file is removed in turn and restored afterwards; the error must name it, say it is
  // missing and be a single line.
  for (const char* name : {"DATA.001", "DATA.002", "DATA.003", "DATA.004", "DATA.005", "DATA.006"}) {
    auto saved = files_;
    files_.erase(name);
    EXPECT_EQ(Run(), 1) << name;
    EXPECT_NE(stderr_.find(name), std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find("missing"), std::string::npos) << stderr_;
    EXPECT_EQ(std::count(stderr_.begin(), stderr_.end(), '\n'), 1) << stderr_;
    files_ = saved;
  }
  struct Case {
    const char* name;
    size_t keep;
  };
  // Each length is one byte or more below what the file needs: the title's 60000, the logo's
  // 30720, and the 247 bytes the sizes add up to.
  for (const Case& c : {Case{"DATA.003", 59999}, Case{"DATA.004", 30719}, Case{"DATA.001", 200}}) {
    auto saved = files_;
    files_[c.name].resize(c.keep);
    EXPECT_EQ(Run(), 1) << c.name;
    EXPECT_NE(stderr_.find(c.name), std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find("shorter"), std::string::npos) << stderr_;
    files_ = saved;
  }
}

TEST_F(Unpack, AFolderWhereADataFileBelongsIsNamedAsOne) {
  files_.erase("DATA.001");
  folders_ = {"DATA.001"};
  EXPECT_EQ(Run(), 1);
  // The whole of stderr is one line: the tool prefix, the path and the reason.
  EXPECT_EQ(stderr_, "vornelux-tool: " + (dir_ / "in/DATA.001").string() + ": is a folder, not a data file\n");
}

TEST_F(Unpack, FindsTheDataFilesInAnyCaseAsTheReaderDoes) {
  // Copies under other case spellings, then erases the upper-case names, so only the mixed- and
  // lower-case files remain.
  files_["Data.001"] = files_["DATA.001"];
  files_["data.006"] = files_["DATA.006"];
  files_.erase("DATA.001");
  files_.erase("DATA.006");
  ASSERT_EQ(Run(), 0) << stderr_;
  EXPECT_NE(toolfix::ReadText(dir_ / "out/articles/01.txt").find("Second article"), std::string::npos);
}

TEST_F(Unpack, HeadingsAreTheTitlesOfTheContentsLinkLines) {
  // The link lines as pack writes them: the marker, an arrow, the title. Article 4 has no line.
  const std::string contents = Line(" CONTENTS") + Line("\" \x10 Second article  ") + Line("\"Third");
  // The marker, the arrow and the trailing spaces around a title are not part of its heading.
  files_["DATA.001"] = Bytes(contents + "second" + "third" + "fourth");
  // The sizes match the contents page and the three texts of 6, 5 and 6 bytes after it.
  files_["DATA.002"] = Sizes({static_cast<int32_t>(contents.size()), 6, 5, 6});
  ASSERT_EQ(Run(), 0) << stderr_;
  const std::string html = toolfix::ReadText(dir_ / "out/issue.html");
  // The contents page gets a fixed heading, and an article with no link line gets a numbered one.
  for (const char* heading : {"<h2>Contents</h2>", "<h2>Second article</h2>", "<h2>Third</h2>", "<h2>Article 4</h2>"})
    EXPECT_NE(html.find(heading), std::string::npos) << heading << "\n" << html;
}

// The reader keeps the article's number in 8 bits: with 256 or more index entries it still
// opens articles 1..255 (through the contents' links, and Up from the empty page 0).
TEST_F(Unpack, ExportsEveryArticleTheReaderCanOpen) {
  struct Case {
    int entries;
    int exported;
  };
  for (const Case c : {Case{3, 3}, Case{256, 255}, Case{300, 255}}) {
    // Each article is one byte 'a', so each exported file is that character padded to one 40-wide
    // line.
    std::vector<int32_t> sizes(c.entries, 1);
    files_["DATA.001"] = Bytes(std::string(c.entries, 'a'));
    files_["DATA.002"] = Sizes(sizes);
    ASSERT_EQ(Run(), 0) << stderr_;
    // Names have at least two digits, and three once the last number reaches 100: 03.txt for 3
    // entries, 255.txt for 256 and for 300.
    const std::string name = c.exported < 100 ? "%02d" : "%03d";
    char last[16], past[16];
    std::snprintf(last, sizeof last, (name + ".txt").c_str(), c.exported);
    std::snprintf(past, sizeof past, (name + ".txt").c_str(), c.exported + 1);
    EXPECT_EQ(toolfix::ReadText(dir_ / "out/articles" / last), Line("a") + "\n") << c.entries;
    // The file after the last exported one must not exist: 04.txt, or 256.txt when there are more
    // entries than the reader can number.
    EXPECT_FALSE(fs::exists(dir_ / "out/articles" / past)) << c.entries;
    const std::string html = toolfix::ReadText(dir_ / "out/issue.html");
    EXPECT_NE(html.find("id=\"article-" + std::to_string(c.exported) + "\""), std::string::npos) << c.entries;
    // Run does not clear the output folder, so it is removed before the next case.
    fs::remove_all(dir_ / "out");
  }
}

// A negative size reads nothing: the reader shows an empty page, and the articles after it
// start where the sizes add up to.
TEST_F(Unpack, ANegativeSizeIsAnEmptyPage) {
  files_["DATA.001"] = Bytes("contents" + std::string("third"));
  // Article 2 is -3 bytes long: nothing is read, and article 3 starts at 8 - 3 = 5, so it gets
  // bytes 5 to 12, ntsthird.
  files_["DATA.002"] = Sizes({8, -3, 8});
  ASSERT_EQ(Run(), 0) << stderr_;
  EXPECT_EQ(toolfix::ReadText(dir_ / "out/articles/02.txt"), "");
  EXPECT_EQ(toolfix::ReadText(dir_ / "out/articles/03.txt"), Line("ntsthird") + "\n");
}

TEST_F(Unpack, RefusedSongIsNamed) {
  // Too short to be a song, so the song is refused and the error is prefixed with the file's name.
  files_["DATA.006"].resize(100);
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(stderr_.find("DATA.006: "), std::string::npos) << stderr_;
}

TEST(UnpackSong, ASongStillGoingAtTheLimitIsCutWithOneLineSayingWhereAndWhy) {
  toolfix::ScratchDir dir;
  const fs::path wav = dir / "song1.wav";
  struct Case {
    uint64_t limit_frames;
    bool cut;
  };
  // The song comes back to its start after 64 rows of 6 ticks, 7.7 seconds.
  for (const Case c : {Case{44100, true}, Case{tools::kRenderLimitFrames, false}}) {
    testing::internal::CaptureStderr();
    // Calls the renderer directly with a frame limit; a limit of 44100 frames stops it after one
    // second.
    tools::WriteSongWav(toolfix::SmallSong(), "in/DATA.005", wav, c.limit_frames);
    const std::string err = testing::internal::GetCapturedStderr();
    // Each frame takes 4 bytes after the 44-byte header.
    const auto frames = (fs::file_size(wav) - 44) / 4;
    if (c.cut) {
      // A cut song has exactly as many frames as the limit, and stderr has one line with the time
      // and the reason.
      EXPECT_EQ(frames, 44100u);
      EXPECT_EQ(err, "vornelux-tool: in/DATA.005: cut at 1.0 s in " + wav.string() +
                         ": the song has not come back to a position it has played by then\n");
    } else {
      // At the real limit the song plays its full 7.7 seconds and nothing is reported.
      EXPECT_GT(frames, 7 * 44100u);
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
