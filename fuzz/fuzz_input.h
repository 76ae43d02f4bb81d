// How a fuzz target reads one input as several files. Each file but the last is a 4-byte
// little-endian length followed by that many bytes (cut short where the input ends); the last
// file is whatever is left. A length prefix keeps every split reachable by a one-byte change
// and keeps seed files easy to make with a few lines of shell.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/dos.h"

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

inline std::shared_ptr<const pc::FileBytes> FileOf(std::vector<uint8_t> bytes) {
  return std::make_shared<const pc::FileBytes>(std::move(bytes));
}

}  // namespace fuzz
