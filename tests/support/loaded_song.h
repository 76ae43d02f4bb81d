// A song file as the reader's own loader takes it into the song store on a fresh machine,
// copied out for a test's assertions; and packed rows read back as entries.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "player/player_control.h"
#include "song/song_loader.h"
#include "song/song_store.h"

namespace songfix {

struct LoadedInstrument {
  bool present = false;
  vx::InstrumentRecord record{};
  std::vector<uint8_t> sample;  // both blocks, as the store holds them
};

struct LoadedSong {
  bool loaded = false;
  std::string reports;  // what the machine reported, when the loader refused the file
  vx::SongHeader header{};
  std::vector<uint8_t> order;  // up to the end marker
  std::vector<std::vector<uint8_t>> patterns;
  std::vector<LoadedInstrument> instruments;  // instrument n at index n - 1
};

inline LoadedSong LoadSongBytes(const std::vector<uint8_t>& bytes) {
  LoadedSong out;
  pc::MachineConfig config;
  config.files["DATA.005"] = std::make_shared<const pc::FileBytes>(bytes);
  pc::Machine machine(config);
  machine.Run([&] {
    vx::InitPlayer();
    vx::InitSongStore();
    vx::LoadSong("DATA.005");
    if (vx::CurrentHeader && vx::CurrentOrderList) {
      out.loaded = true;
      out.header = *vx::CurrentHeader;
      for (int i = 0; i < 256 && vx::CurrentOrderList->entries[i] != 255; ++i)
        out.order.push_back(vx::CurrentOrderList->entries[i]);
      for (int n = 0; n <= out.header.last_pattern; ++n) {
        const vx::PatternEntry& p = vx::PatternTable[n];
        out.patterns.emplace_back(p.rows, p.rows + (p.block ? p.block->length : 0));
      }
      for (int n = 1; n <= out.header.instrument_count; ++n) {
        const vx::InstrumentEntry& e = vx::InstrumentTable[n];
        LoadedInstrument ins;
        if (e.record) {
          ins.present = true;
          ins.record = *e.record;
          ins.sample.assign(e.sample, e.sample + e.sample_bytes);
          if (e.sample2) ins.sample.insert(ins.sample.end(), e.sample2, e.sample2 + e.sample2_bytes);
        }
        out.instruments.push_back(ins);
      }
    }
    vx::FreeSong();
  });
  out.reports = machine.host_reports();
  return out;
}

// One entry of a packed row; -1 where the entry has no such value.
struct RowEntry {
  int channel = 0;
  int note = -1, instrument = -1, volume = -1, command = -1, parameter = -1;
};

// The 64 rows of a pattern's packed row data, each as its entries in order.
inline std::vector<std::vector<RowEntry>> ReadRows(const std::vector<uint8_t>& data) {
  std::vector<std::vector<RowEntry>> rows(1);
  size_t p = 0;
  while (p < data.size() && rows.size() <= 64) {
    const uint8_t flag = data[p++];
    if (flag == 0) {
      rows.emplace_back();
      continue;
    }
    RowEntry e;
    e.channel = flag & 0x1F;
    if ((flag & 0x20) && p + 2 <= data.size()) e.note = data[p], e.instrument = data[p + 1], p += 2;
    if ((flag & 0x40) && p + 1 <= data.size()) e.volume = data[p], p += 1;
    if ((flag & 0x80) && p + 2 <= data.size()) e.command = data[p], e.parameter = data[p + 1], p += 2;
    rows.back().push_back(e);
  }
  rows.resize(64);
  return rows;
}

}  // namespace songfix
