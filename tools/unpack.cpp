// unpack: an issue's articles as UTF-8 text and HTML, its pictures as PNG, its songs as WAV.
// Everything is read and laid out before the first file is written.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/png_file.h"
#include "host/replacing_file.h"
#include "tools/commands.h"
#include "tools/input_file.h"
#include "tools/issue_html.h"
#include "tools/issue_pictures.h"
#include "tools/pack_fault.h"
#include "tools/shown_articles.h"
#include "tools/song_wav.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// Upper-cases byte by byte, going through unsigned char so that bytes above 7Fh reach toupper as
// valid values. FindDataFile compares directory entries with it against names already given in
// capitals.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A data file as the reader finds it: by its DOS name in any case, the name as written first.
fs::path FindDataFile(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // The name as written wins without a scan. symlink_status does not follow links, so even a
  // dangling link of that name counts as found.
  if (fs::symlink_status(dir / name, ec).type() != fs::file_type::not_found) return dir / name;
  // Otherwise the first entry whose upper-cased name equals `name` is taken. `name` must already
  // be upper case, and any error stops the loop.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (Upper(it->path().filename().string()) == name) return it->path();
  // When nothing matches, the plain path is returned so that the read that follows reports the
  // missing file.
  if (ec) throw PackFault(dir.string(), 0, "the folder cannot be read: " + ec.message());
  return dir / name;
}

struct DataFile {
  fs::path path;
  std::vector<uint8_t> bytes;
};

DataFile ReadDataFile(const fs::path& dir, const std::string& name, size_t at_least) {
  DataFile file{FindDataFile(dir, name), {}};
  file.bytes = ReadInputFile(file.path, "a data file");
  // `at_least` is each file's smallest acceptable size: 4 bytes for one index entry of DATA.002,
  // and 0 lets DATA.001 be empty.
  if (file.bytes.size() < at_least)
    throw PackFault(
        file.path.string(), 0,
        std::to_string(file.bytes.size()) + " bytes, shorter than the " + std::to_string(at_least) + " it must hold");
  return file;
}

std::string ArticleFileName(int n, int count) {
  char name[16];
  // Two digits while there are fewer than 100 articles, three from 100 on: article 7 of 120
  // becomes "007.txt".
  std::snprintf(name, sizeof name, count < 100 ? "%02d.txt" : "%03d.txt", n);
  return name;
}

void Write(const fs::path& path, const std::string& bytes) {
  if (const std::string error = host::WriteWholeFile(path.string(), bytes); !error.empty())
    throw PackFault(path.string(), 0, "cannot be written: " + error);
}

void WritePicture(const fs::path& path, int rows, const std::vector<uint8_t>& colours) {
  const std::vector<uint8_t> rgb = ColoursToRgb(colours);
  if (const std::string error = host::WritePngRgb(path.string(), kPictureWidth, rows, rgb.data()); !error.empty())
    throw PackFault(path.string(), 0, "cannot be written: " + error);
}

void MakeFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) throw PackFault(path.string(), 0, "cannot make the folder: " + ec.message());
}

void Unpack(const fs::path& dir, const fs::path& out) {
  std::error_code ec;
  // A missing path, or one that is not a directory, both give "not a folder"; only other errors
  // carry their message.
  if (!fs::is_directory(dir, ec))
    throw PackFault(
        dir.string(), 0,
        ec && ec != std::errc::no_such_file_or_directory ? "cannot be read: " + ec.message() : "not a folder");
  // Every file is read and the articles laid out before the first folder or file is made, so
  // faulty input leaves the output untouched.
  const DataFile index = ReadDataFile(dir, "DATA.002", 4);
  const DataFile text = ReadDataFile(dir, "DATA.001", 0);
  const DataFile title = ReadDataFile(dir, "DATA.003", kTitleFileBytes);
  const DataFile logo = ReadDataFile(dir, "DATA.004", kLogoFileBytes);
  const DataFile songs[2] = {ReadDataFile(dir, "DATA.005", 1), ReadDataFile(dir, "DATA.006", 1)};
  const std::vector<ShownArticle> articles = ShowArticles(text.bytes, index.bytes, text.path.string());

  MakeFolder(out / "articles");
  const int count = static_cast<int>(articles.size());
  for (const ShownArticle& article : articles)
    Write(out / "articles" / ArticleFileName(article.number, count), ArticleText(article));
  Write(out / "issue.html", IssueHtml(articles));
  WritePicture(out / "title.png", kTitleRows, TitleScreenColours(title.bytes));
  WritePicture(out / "logo.png", kLogoRows, LogoScreenColours(logo.bytes));
  for (int s = 0; s < 2; ++s)
    WriteSongWav(songs[s].bytes, songs[s].path.string(), out / ("song" + std::to_string(s + 1) + ".wav"));
}

}  // namespace

// Returns 64 for wrong usage, 0 on success and 1 after a PackFault or filesystem error. Any other
// exception passes on to the caller.
int RunUnpack(const Arguments& args) {
  if (args.size() != 2) {
    std::fputs("vornelux-tool: unpack takes DIR and OUT (see --help)\n", stderr);
    return 64;
  }
  try {
    Unpack(args[0], args[1]);
    return 0;
  } catch (const PackFault& fault) {
    std::fprintf(stderr, "vornelux-tool: %s\n", fault.Describe().c_str());
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", e.path1().string().c_str(), e.code().message().c_str());
  }
  return 1;
}

}  // namespace tools
