// Song files built in a test, and the card memory that a port trace of uploads leaves behind.
// Header only, so that any test program (and the fuzz target) can use it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace songfix {

struct TestPattern {
  std::vector<uint8_t> rows;  // packed rows, stored as they are
  uint16_t position = 0;      // in 16-byte units; 0 places it behind what comes before
};

struct TestInstrument {
  std::vector<uint8_t> sample;
  uint32_t loop_start = 0;
  int32_t loop_length = 0;
  uint16_t volume = 64;
  uint16_t c2_rate = 8363;
  uint8_t loop_mode = 0;  // as the file holds it
  uint16_t position = 0;  // in 16-byte units; 0 places it behind what comes before
  bool absent = false;    // position 0 in the table: no instrument
};

struct TestSong {
  uint16_t last_channel = 3;
  std::vector<uint8_t> order = {0};  // the rest of the 256 entries are 255
  std::vector<TestPattern> patterns = {TestPattern{}};
  std::vector<TestInstrument> instruments;
};

struct BuiltSong {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> pattern_at;     // file offset of each pattern chunk
  std::vector<uint32_t> instrument_at;  // by index (instrument number - 1); 0 when absent
  uint32_t positions_at = 340;          // the instrument position table, then the pattern one
};

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

inline void PutBytes(std::vector<uint8_t>& b, size_t at, const void* data, size_t n) {
  if (b.size() < at + n) b.resize(at + n);
  if (n) std::memcpy(b.data() + at, data, n);
}

// Sixty-four empty rows.
inline std::vector<uint8_t> EmptyRows() { return std::vector<uint8_t>(64, 0); }

// The header, the order list, the two position tables, then the chunks on 16-byte boundaries
// in the order patterns, instruments (or where a position says).
inline BuiltSong BuildSongFile(const TestSong& song) {
  BuiltSong out;
  auto& b = out.bytes;
  const auto instruments = static_cast<uint16_t>(song.instruments.size());
  const auto last_pattern = static_cast<uint16_t>(song.patterns.size() - 1);
  PutBytes(b, 0, "KWVh", 4);
  PutBytes(b, 4, "test song", 9);
  PutBytes(b, 36, "Quorbex000", 10);
  Put16(b, 46, 1);
  Put16(b, 48, last_pattern);
  Put16(b, 50, song.last_channel);
  Put16(b, 52, instruments);
  Put16(b, 54, 125);
  Put16(b, 56, 6);
  Put16(b, 58, 64);
  Put16(b, 60, 64);
  b.resize(80, 0);
  PutBytes(b, 80, "KWVo", 4);
  std::vector<uint8_t> order(256, 255);
  std::copy(song.order.begin(), song.order.end(), order.begin());
  PutBytes(b, 84, order.data(), order.size());
  const uint32_t pattern_table = 340 + 2u * instruments;
  b.resize(pattern_table + 2u * (last_pattern + 1u), 0);

  auto place = [&](uint16_t position) -> uint32_t {
    if (position) return position * 16u;
    return static_cast<uint32_t>((b.size() + 15) / 16 * 16);
  };
  for (size_t n = 0; n < song.patterns.size(); ++n) {
    const TestPattern& p = song.patterns[n];
    const uint32_t at = place(p.position);
    PutBytes(b, at, "KWVp", 4);
    Put16(b, at + 4, static_cast<uint16_t>(p.rows.size()));
    Put32(b, at + 6, 0xDEADBEEF);
    PutBytes(b, at + 10, p.rows.data(), p.rows.size());
    Put16(b, pattern_table + 2 * n, static_cast<uint16_t>(at / 16));
    out.pattern_at.push_back(at);
  }
  for (size_t i = 0; i < song.instruments.size(); ++i) {
    const TestInstrument& s = song.instruments[i];
    if (s.absent) {
      out.instrument_at.push_back(0);
      continue;
    }
    const uint32_t at = place(s.position);
    PutBytes(b, at, "KWVi", 4);
    Put32(b, at + 19, static_cast<uint32_t>(s.sample.size()));
    Put32(b, at + 23, s.loop_start);
    Put32(b, at + 27, static_cast<uint32_t>(s.loop_length));
    Put16(b, at + 31, s.volume);
    b.resize(std::max<size_t>(b.size(), at + 77), 0);
    b[at + 34] = s.loop_mode;
    Put16(b, at + 35, s.c2_rate);
    Put32(b, at + 69, 0x12345678);
    Put32(b, at + 73, 0x9ABCDEF0);
    PutBytes(b, at + 77, s.sample.data(), s.sample.size());
    Put16(b, 340 + 2 * i, static_cast<uint16_t>(at / 16));
    out.instrument_at.push_back(at);
  }
  return out;
}

inline pc::MachineConfig ConfigWithSong(const std::vector<uint8_t>& bytes, const std::string& name = "DATA.005") {
  pc::MachineConfig config;
  config.files[name] = std::make_shared<const pc::FileBytes>(bytes);
  config.record_ports = true;
  return config;
}

// What the card's memory holds after the DRAM writes of a port trace (card at `base`):
// the bytes written by address, and every value written to the page register 44h in order.
struct CardMemoryImage {
  std::map<uint32_t, uint8_t> bytes;
  std::vector<uint8_t> page_writes;
  size_t data_writes = 0;
};

inline CardMemoryImage ReplayCardMemory(const std::vector<pc::PortAccess>& trace, uint16_t base = 0x220) {
  CardMemoryImage image;
  uint8_t reg = 0;
  uint32_t low = 0;
  uint32_t high = 0;
  for (const pc::PortAccess& a : trace) {
    if (!a.out) continue;
    if (a.port == base + 0x103 && a.width == 8) reg = static_cast<uint8_t>(a.value);
    if (a.port == base + 0x104 && a.width == 16 && reg == 0x43) low = a.value;
    if (a.port == base + 0x105 && a.width == 8 && reg == 0x44) {
      high = a.value;
      image.page_writes.push_back(static_cast<uint8_t>(a.value));
    }
    if (a.port == base + 0x107 && a.width == 8) {
      image.bytes[(high << 16) | low] = static_cast<uint8_t>(a.value);
      ++image.data_writes;
    }
  }
  return image;
}

}  // namespace songfix
