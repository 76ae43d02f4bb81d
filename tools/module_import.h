// Tracker modules of every format that the module library reads (MOD, XM, S3M, IT and the
// rest) converted into the magazine's song format, with a list of what could not be carried.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/song_writer.h"

namespace tools {

struct ModuleImport {
  bool ok = false;
  std::string error;   // why not, without the file's name
  std::string format;  // "XM, 16 channels", once the module library has read the module
  SongImage image;
  std::vector<uint8_t> song;        // the song file's bytes
  std::vector<std::string> losses;  // one item per kind of loss, "tremolo x3"
};

// Converts a module's bytes. Callable on any bytes at all.
ModuleImport ImportModule(const uint8_t* data, size_t size);
inline ModuleImport ImportModule(const std::vector<uint8_t>& bytes) { return ImportModule(bytes.data(), bytes.size()); }

// True when the module library recognises the bytes as one of its formats.
bool IsModule(const std::vector<uint8_t>& bytes);

// The losses as one line's list: "tremolo x3, panning x1".
std::string LossList(const std::vector<std::string>& losses);

}  // namespace tools
