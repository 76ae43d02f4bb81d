// pack SRC DIR: reads every input first and puts the six files in place only when all of it is sound.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tools/commands.h"
#include "tools/input_file.h"
#include "tools/issue_folder.h"
#include "tools/markup.h"
#include "tools/module_import.h"
#include "tools/pack_fault.h"
#include "tools/pack_issue.h"
#include "tools/pack_picture.h"
#include "tools/song_check.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxArticles = 255;  // article numbers are 8-bit in the reader

// The folder's entries; a folder that cannot be read is a fault, not an empty one.
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
  // Iteration stops at the first error, so a partly read folder is thrown as a fault rather than
  // returned as if it were complete.
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) throw PackFault(folder.string(), 0, "the folder cannot be read: " + ec.message());
  return entries;
}

// An entry whose type cannot be found counts as not a regular file instead of throwing.
bool IsRegularFile(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.is_regular_file(ec);
}

fs::file_type TypeOf(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // A missing path is an answer, not a fault: callers test for file_type::not_found. Any other
  // error of status throws with the path named.
  if (ec && status.type() != fs::file_type::not_found)
    throw PackFault(path.string(), 0, "cannot be read: " + ec.message());
  return status.type();
}

// An order list names files inside the articles folder: an absolute path or a step up would
// pack whatever file of the machine it reaches.
bool StaysInside(const fs::path& name) {
  // Refuses root names such as a drive letter and root directories, not only absolute paths. It
  // also refuses any '..' component anywhere in the name, even one that would lead back inside.
  if (name.is_absolute() || name.has_root_name() || name.has_root_directory()) return false;
  for (const fs::path& part : name)
    if (part == "..") return false;
  return true;
}

std::vector<fs::path> ArticleFiles(const fs::path& src) {
  const fs::path folder = src / kArticlesFolder;
  if (TypeOf(folder) != fs::file_type::directory)
    throw PackFault(folder.string(), 0, "the folder of articles is missing");
  std::vector<fs::path> files;
  const fs::path order = src / kOrderFile;
  // With an order list, its lines give the articles and their order. Without one, every regular
  // .txt file in the folder is taken.
  if (TypeOf(order) != fs::file_type::not_found) {
    std::istringstream lines(ReadInputText(order, "a list of article files"));
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
      // n counts every line, including blank and comment lines, so a fault names the line as an
      // editor numbers it.
      ++n;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
      const size_t start = line.find_first_not_of(" \t");
      // Skips blank lines and lines whose first non-blank character is '%'.
      if (start == std::string::npos || line[start] == '%') continue;
      const std::string name = line.substr(start);
      if (!StaysInside(name))
        throw PackFault(order.string(), n, "'" + name + "' lies outside the folder of articles: name a file inside it");
      const fs::path file = folder / name;
      // A name that exists as a folder or other non-regular file is reported the same way as a
      // missing one.
      if (TypeOf(file) != fs::file_type::regular) throw PackFault(order.string(), n, "no article file '" + name + "'");
      files.push_back(file);
    }
  } else {
    for (const fs::directory_entry& entry : Entries(folder))
      if (IsRegularFile(entry) && entry.path().extension() == ".txt") files.push_back(entry.path());
    // Sorting by path orders the files by name, so the first name in that order becomes the
    // contents page.
    std::sort(files.begin(), files.end());
  }
  if (files.empty()) throw PackFault(folder.string(), 0, "no articles (the contents page is the first)");
  if (static_cast<int>(files.size()) > kMaxArticles)
    throw PackFault(folder.string(), 0, "more than " + std::to_string(kMaxArticles) + " articles");
  return files;
}

std::vector<uint8_t> Picture(const fs::path& path, int height, int colours) {
  // A missing picture gets its own message before the regular-file check.
  if (TypeOf(path) == fs::file_type::not_found) throw PackFault(path.string(), 0, "the picture is missing");
  RequireRegularFile(path, "a PNG picture");
  const Image image = ReadPng(path.string());
  // The size must match exactly; the picture is neither scaled nor cropped.
  if (image.width != kScreenWidth || image.height != height)
    throw PackFault(path.string(), 0,
                    "the picture is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                        "; it must be " + std::to_string(kScreenWidth) + "x" + std::to_string(height));
  const std::vector<uint8_t> numbers = NearestColours(image, colours);
  // The height picks the layout: the logo band's height gives the four-plane band, and any other
  // height gives the title picture.
  return height == kLogoHeight ? LogoBandBytes(numbers) : TitlePictureBytes(numbers);
}

std::vector<uint8_t> Song(const fs::path& src, const std::string& stem) {
  const fs::path folder = src / kSongsFolder;
  const fs::path song = folder / (stem + ".vxs");
  // A song already in the song format wins over any module of the same stem, and it is only
  // checked, not converted.
  if (TypeOf(song) != fs::file_type::not_found) {
    std::vector<uint8_t> bytes = ReadInputFile(song, "a song file");
    CheckSongFile(song.string(), bytes);
    return bytes;
  }
  // Any other file of that name is a tracker module (.mod, .xm, .s3m, .it, ...).
  std::vector<fs::path> modules;
  // If the songs folder is missing, there are no candidates and the missing-song fault below
  // follows. The .vxs file cannot be among the candidates, since it was just found absent.
  if (TypeOf(folder) == fs::file_type::directory)
    for (const fs::directory_entry& entry : Entries(folder))
      if (IsRegularFile(entry) && entry.path().stem() == stem) modules.push_back(entry.path());
  // When several modules share the stem, sorting makes the choice repeatable: the lowest path is
  // taken.
  std::sort(modules.begin(), modules.end());
  if (!modules.empty()) {
    const fs::path& module = modules.front();
    const ModuleImport conversion = ImportModule(ReadInputFile(module, "a module"));
    const std::string where =
        conversion.format.empty() ? module.string() : module.string() + " (" + conversion.format + ")";
    if (!conversion.ok) throw PackFault(where, 0, conversion.error);
    // Losses are only a warning on stderr; packing carries on.
    if (!conversion.losses.empty())
      std::fprintf(stderr, "vornelux-tool: %s: converted as closely as the song format allows: %s\n", where.c_str(),
                   LossList(conversion.losses).c_str());
    // The converted song goes through the same check as a song file written by hand.
    CheckSongFile(module.string(), conversion.song);
    return conversion.song;
  }
  throw PackFault(song.string(), 0, "the song is missing (" + stem + ".vxs, or a module such as " + stem + ".mod)");
}

}  // namespace

int PackIssue(const std::string& src_name, const std::string& dir_name) {
  const fs::path src(src_name), dir(dir_name);
  if (TypeOf(src) != fs::file_type::directory) throw PackFault(src_name, 0, "not a folder");

  std::vector<Article> articles;
  for (const fs::path& file : ArticleFiles(src))
    articles.push_back(ParseArticle(file.string(), ReadInputText(file, "an article")));
  std::vector<std::string> titles;
  // Index 0 is the contents page. Its title is neither checked nor listed; the other titles become
  // its link lines.
  for (size_t i = 1; i < articles.size(); ++i) {
    if (static_cast<int>(articles[i].title.size()) > kLinkTitleChars)
      throw PackFault(
          articles[i].file, articles[i].title_line,
          "the title is longer than its link line allows (" + std::to_string(kLinkTitleChars) + " characters)");
    titles.push_back(articles[i].title);
  }
  std::string texts;
  std::vector<uint8_t> sizes;
  for (size_t i = 0; i < articles.size(); ++i) {
    // i == 0 tells the layout which article is the contents page.
    const std::string bytes = ArticleBytes(LayOutArticle(articles[i], i == 0, titles));
    texts += bytes;
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    // Each article's byte count goes to DATA.002 as 4 bytes, least significant first: 300 bytes
    // gives 2C 01 00 00.
    for (int k = 0; k < 4; ++k) sizes.push_back(static_cast<uint8_t>(n >> (8 * k)));
  }
  // The pictures and songs are all read and checked before PlaceIssueFiles runs, so a fault in any
  // of them leaves the target folder as it was.
  const std::vector<uint8_t> picture = Picture(src / kTitlePicture, kPictureHeight, kPictureColours);
  const std::vector<uint8_t> logo = Picture(src / kLogoBand, kLogoHeight, kLogoColours);
  const std::vector<uint8_t> song1 = Song(src, "song1");
  const std::vector<uint8_t> song2 = Song(src, "song2");

  const auto view = [](const auto& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  PlaceIssueFiles(dir, {{"DATA.001", texts},
                        {"DATA.002", view(sizes)},
                        {"DATA.003", view(picture)},
                        {"DATA.004", view(logo)},
                        {"DATA.005", view(song1)},
                        {"DATA.006", view(song2)}});
  return static_cast<int>(articles.size());
}

int RunPack(const Arguments& args) {
  // Requires exactly two arguments, neither starting with "--"; anything else prints the usage and
  // exits with 64 (EX_USAGE).
  if (args.size() != 2 || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0) {
    std::fputs("vornelux-tool: usage: pack SRC DIR\n", stderr);
    return 64;
  }
  try {
    const int n = PackIssue(args[0], args[1]);
    std::printf("packed %d articles, 2 pictures and 2 songs into %s\n", n, args[1].c_str());
    return 0;
  } catch (const PackFault& fault) {
    std::fprintf(stderr, "vornelux-tool: %s\n", fault.Describe().c_str());
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", e.path1().string().c_str(), e.code().message().c_str());
  }
  // Reached only after one of the caught faults.
  return 1;
}

}  // namespace tools
