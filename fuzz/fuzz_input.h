// How a fuzz target reads one input as several files. Each file but the last is a 4-byte
// little-endian length followed by that many bytes (cut short where the input ends); the last
// file is whatever is left. A length prefix keeps every split reachable by a one-byte change
// and keeps seed files easy to make with a few lines of shell.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"

namespace fuzz {

inline std::vector<std::vector<uint8_t>> SplitFiles(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::vector<uint8_t>> files;
  size_t at = 0;
  for (size_t i = 0; i + 1 < count; ++i) {
    uint32_t length = 0;
    for (int k = 0; k < 4 && at < size; ++k, ++at) length |= static_cast<uint32_t>(data[at]) << (8 * k);
    const size_t take = std::min<size_t>(length, size - at);
    files.emplace_back(data + at, data + at + take);
    at += take;
  }
  files.emplace_back(data + at, data + size);
  return files;
}

// A headless machine for the program's page code with the given files: no sound card (no song
// plays in these targets) and instant waits, for speed.
inline pc::MachineConfig PageMachineConfig(std::vector<std::pair<std::string, std::vector<uint8_t>>> files) {
  pc::MachineConfig config;
  for (auto& [name, bytes] : files) config.files[name] = std::make_shared<const pc::FileBytes>(std::move(bytes));
  config.sound_card = false;
  config.instant_waits = true;
  return config;
}

}  // namespace fuzz
