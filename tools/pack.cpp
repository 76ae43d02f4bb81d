// pack SRC DIR: reads every input first and writes the six files only when all of it is sound.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/commands.h"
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

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackFault(path.string(), 0, "cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  const std::string s = ReadText(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<fs::path> ArticleFiles(const fs::path& src) {
  const fs::path folder = src / kArticlesFolder;
  if (!fs::is_directory(folder)) throw PackFault(folder.string(), 0, "the folder of articles is missing");
  std::vector<fs::path> files;
  const fs::path order = src / kOrderFile;
  if (fs::exists(order)) {
    std::istringstream lines(ReadText(order));
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
      ++n;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == '%') continue;
      const fs::path file = folder / line.substr(start);
      if (!fs::is_regular_file(file))
        throw PackFault(order.string(), n, "no article file '" + line.substr(start) + "'");
      files.push_back(file);
    }
  } else {
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  }
  if (files.empty()) throw PackFault(folder.string(), 0, "no articles (the contents page is the first)");
  if (static_cast<int>(files.size()) > kMaxArticles)
    throw PackFault(folder.string(), 0, "more than " + std::to_string(kMaxArticles) + " articles");
  return files;
}

std::vector<uint8_t> Picture(const fs::path& path, int height, int colours) {
  if (!fs::exists(path)) throw PackFault(path.string(), 0, "the picture is missing");
  const Image image = ReadPng(path.string());
  if (image.width != kScreenWidth || image.height != height)
    throw PackFault(path.string(), 0,
                    "the picture is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                        "; it must be " + std::to_string(kScreenWidth) + "x" + std::to_string(height));
  const std::vector<uint8_t> numbers = NearestColours(image, colours);
  return height == kLogoHeight ? LogoBandBytes(numbers) : TitlePictureBytes(numbers);
}

std::vector<uint8_t> Song(const fs::path& src, const std::string& stem) {
  const fs::path folder = src / kSongsFolder;
  const fs::path song = folder / (stem + ".vxs");
  if (fs::exists(song)) {
    std::vector<uint8_t> bytes = ReadBytes(song);
    CheckSongFile(song.string(), bytes);
    return bytes;
  }
  // Any other file of that name is a tracker module (.mod, .xm, .s3m, .it, ...).
  std::vector<fs::path> modules;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().stem() == stem) modules.push_back(entry.path());
  std::sort(modules.begin(), modules.end());
  if (!modules.empty()) {
    const fs::path& module = modules.front();
    const ModuleImport conversion = ImportModule(ReadBytes(module));
    const std::string where =
        conversion.format.empty() ? module.string() : module.string() + " (" + conversion.format + ")";
    if (!conversion.ok) throw PackFault(where, 0, conversion.error);
    if (!conversion.losses.empty())
      std::fprintf(stderr, "vornelux-tool: %s: converted as closely as the song format allows: %s\n", where.c_str(),
                   LossList(conversion.losses).c_str());
    CheckSongFile(module.string(), conversion.song);
    return conversion.song;
  }
  throw PackFault(song.string(), 0, "the song is missing (" + stem + ".vxs, or a module such as " + stem + ".mod)");
}

void Write(const fs::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw PackFault(path.string(), 0, "cannot be written");
}

}  // namespace

int PackIssue(const std::string& src_name, const std::string& dir_name) {
  const fs::path src(src_name), dir(dir_name);
  if (!fs::is_directory(src)) throw PackFault(src_name, 0, "not a folder");

  std::vector<Article> articles;
  for (const fs::path& file : ArticleFiles(src)) articles.push_back(ParseArticle(file.string(), ReadText(file)));
  std::vector<std::string> titles;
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
    const std::string bytes = ArticleBytes(LayOutArticle(articles[i], i == 0, titles));
    texts += bytes;
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    for (int k = 0; k < 4; ++k) sizes.push_back(static_cast<uint8_t>(n >> (8 * k)));
  }
  const std::vector<uint8_t> picture = Picture(src / kTitlePicture, kPictureHeight, kPictureColours);
  const std::vector<uint8_t> logo = Picture(src / kLogoBand, kLogoHeight, kLogoColours);
  const std::vector<uint8_t> song1 = Song(src, "song1");
  const std::vector<uint8_t> song2 = Song(src, "song2");

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir)) throw PackFault(dir_name, 0, "cannot make the output folder");
  Write(dir / "DATA.001", texts.data(), texts.size());
  Write(dir / "DATA.002", sizes.data(), sizes.size());
  Write(dir / "DATA.003", picture.data(), picture.size());
  Write(dir / "DATA.004", logo.data(), logo.size());
  Write(dir / "DATA.005", song1.data(), song1.size());
  Write(dir / "DATA.006", song2.data(), song2.size());
  return static_cast<int>(articles.size());
}

int RunPack(const Arguments& args) {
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
    return 1;
  }
}

}  // namespace tools
