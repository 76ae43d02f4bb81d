// unpack: an issue's articles as UTF-8 text and HTML, its pictures as PNG, its songs as WAV.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/png_file.h"
#include "host/wav_writer.h"
#include "tools/commands.h"
#include "tools/cp437.h"
#include "tools/issue_pictures.h"
#include "tools/render.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr int kLineChars = 40;
constexpr int kLinesPerColumn = 15;
constexpr int64_t kShownBytes = 20 * kLineChars * kLinesPerColumn;  // 20 columns of 600 bytes
constexpr uint64_t kSongLimitFrames = 300ull * 44100;

// Thrown with the one message that ends the command.
struct UnpackFault {
  std::string message;
};

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A data file by its DOS name, or by the same name in lower case.
std::vector<uint8_t> ReadDataFile(const fs::path& dir, const std::string& name, size_t at_least, fs::path& found) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  for (const std::string& candidate : {name, lower}) {
    found = dir / candidate;
    if (!fs::is_regular_file(found)) continue;
    auto bytes = ReadFile(found);
    if (!bytes) throw UnpackFault{found.string() + ": cannot be read"};
    if (bytes->size() < at_least)
      throw UnpackFault{found.string() + ": " + std::to_string(bytes->size()) + " bytes, shorter than the " +
                        std::to_string(at_least) + " it must hold"};
    return *bytes;
  }
  found = dir / name;
  throw UnpackFault{found.string() + ": missing"};
}

struct Article {
  std::vector<std::string> lines;  // UTF-8, 40 characters each
  std::vector<int> links;          // by line: the article it opens, or 0
};

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw UnpackFault{path.string() + ": cannot be written"};
}

std::string ArticleFileName(int n, int count) {
  char name[16];
  std::snprintf(name, sizeof name, count < 100 ? "%02d.txt" : "%03d.txt", n);
  return name;
}

}  // namespace

int RunUnpack(const Arguments& args) {
  if (args.size() != 2) {
    std::fputs("vornelux-tool: unpack takes DIR and OUT (see --help)\n", stderr);
    return 64;
  }
  const fs::path dir = args[0];
  const fs::path out = args[1];
  try {
    fs::path index_path, text_path, title_path, logo_path, song_paths[2];
    const std::vector<uint8_t> index = ReadDataFile(dir, "DATA.002", 4, index_path);
    const std::vector<uint8_t> text = ReadDataFile(dir, "DATA.001", 0, text_path);
    const std::vector<uint8_t> title = ReadDataFile(dir, "DATA.003", kTitleFileBytes, title_path);
    const std::vector<uint8_t> logo = ReadDataFile(dir, "DATA.004", kLogoFileBytes, logo_path);
    const std::vector<uint8_t> songs[2] = {ReadDataFile(dir, "DATA.005", 1, song_paths[0]),
                                           ReadDataFile(dir, "DATA.006", 1, song_paths[1])};

    // The reader keeps the count in 8 bits.
    const int count = static_cast<int>((index.size() / 4) & 0xFF);
    std::vector<Article> articles(count + 1);
    int64_t offset = 0;
    for (int n = 1; n <= count; ++n) {
      const uint8_t* e = &index[4 * (n - 1)];
      const int32_t size =
          static_cast<int32_t>(uint32_t{e[0]} | uint32_t{e[1]} << 8 | uint32_t{e[2]} << 16 | uint32_t{e[3]} << 24);
      if (size < 0)
        throw UnpackFault{index_path.string() + ": article " + std::to_string(n) + " has the size " +
                          std::to_string(size)};
      const int64_t shown = std::min<int64_t>(size, kShownBytes);
      if (offset + shown > static_cast<int64_t>(text.size()))
        throw UnpackFault{text_path.string() + ": " + std::to_string(text.size()) + " bytes, shorter than the " +
                          std::to_string(offset + shown) + " that article " + std::to_string(n) + " needs"};
      // The reader renders whole 600-byte columns, blank where the text ends; at least one.
      const int64_t columns = std::max<int64_t>(1, (shown + 599) / 600);
      Article& a = articles[n];
      int next_link = 2;
      for (int64_t line = 0; line < columns * kLinesPerColumn; ++line) {
        std::string utf8;
        int link = 0;
        for (int k = 0; k < kLineChars; ++k) {
          const int64_t at = line * kLineChars + k;
          uint8_t c = at < shown ? text[offset + at] : 0x20;
          if (n == 1 && k == 0) {
            if (c == 0x22) link = (next_link++) & 0xFF;
            c = 0x20;  // the link marker's place is drawn blank, marker or not
          }
          AppendUtf8(utf8, ArticleCharToUnicode(c));
        }
        a.lines.push_back(std::move(utf8));
        a.links.push_back(link);
      }
      // Blank lines past the text's end are the reader's fill, not the article's.
      const size_t text_lines = static_cast<size_t>((shown + kLineChars - 1) / kLineChars);
      a.lines.resize(text_lines);
      a.links.resize(text_lines);
      offset += size;
    }

    fs::create_directories(out / "articles");
    std::string html =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Vornelux #4</title>\n"
        "<style>body{background:#00153a;color:#c8d2f0;font-family:sans-serif}"
        "pre{font-family:monospace;font-size:16px;line-height:1.2}a{color:#fff}</style>\n</head>\n<body>\n"
        "<p><img src=\"logo.png\" alt=\"logo\"><br><img src=\"title.png\" alt=\"title picture\"></p>\n";
    for (int n = 1; n <= count; ++n) {
      std::string plain;
      for (const std::string& line : articles[n].lines) plain += line + "\n";
      WriteText(out / "articles" / ArticleFileName(n, count), plain);
      html += "<section id=\"article-" + std::to_string(n) + "\">\n<h2>" +
              (n == 1 ? std::string("Contents") : "Article " + std::to_string(n)) + "</h2>\n<pre>";
      for (size_t i = 0; i < articles[n].lines.size(); ++i) {
        const int target = articles[n].links[i];
        const std::string line = HtmlEscape(articles[n].lines[i]);
        if (target >= 2 && target <= count)
          html += "<a href=\"#article-" + std::to_string(target) + "\">" + line + "</a>\n";
        else
          html += line + "\n";
      }
      html += "</pre>\n";
      if (n != 1) html += "<p><a href=\"#article-1\">Contents</a></p>\n";
      html += "</section>\n";
    }
    html += "</body>\n</html>\n";
    WriteText(out / "issue.html", html);

    const auto write_png = [](const fs::path& path, int rows, const std::vector<uint8_t>& colours) {
      const std::vector<uint8_t> rgb = ColoursToRgb(colours);
      if (!host::WritePngRgb(path.string(), kPictureWidth, rows, rgb.data()).empty())
        throw UnpackFault{path.string() + ": cannot be written"};
    };
    write_png(out / "title.png", kTitleRows, TitleScreenColours(title));
    write_png(out / "logo.png", kLogoRows, LogoScreenColours(logo));

    for (int s = 0; s < 2; ++s) {
      const fs::path wav_path = out / ("song" + std::to_string(s + 1) + ".wav");
      host::WavWriter wav;
      if (!wav.Open(wav_path.string()).empty()) throw UnpackFault{wav_path.string() + ": cannot be written"};
      RenderRequest request;
      request.limit_frames = kSongLimitFrames;
      const RenderOutcome outcome =
          RenderSong(songs[s], request, [&](const int16_t* frames, size_t n) { wav.Write(frames, n); });
      const bool written = wav.Close();
      if (outcome.refused) {
        fs::remove(wav_path);
        throw UnpackFault{song_paths[s].string() + ": " +
                          (outcome.report.empty() ? std::string("refused as a song file") : outcome.report)};
      }
      if (!written) throw UnpackFault{wav_path.string() + ": cannot be written"};
    }
  } catch (const UnpackFault& fault) {
    std::fprintf(stderr, "vornelux-tool: %s\n", fault.message.c_str());
    return 1;
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "vornelux-tool: %s: %s\n", e.path1().string().c_str(), e.code().message().c_str());
    return 1;
  }
  return 0;
}

}  // namespace tools
