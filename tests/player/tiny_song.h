// A tiny song built in the test, placed straight into the song store's tables, and a fixture
// that gives every test a fresh machine and a fresh player.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "player/player_control.h"
#include "player/row_decoder.h"
#include "player/tick_clock.h"
#include "player/tick_effects.h"
#include "shell/program_state.h"
#include "song/song_store.h"
#include "sound/gf1_driver.h"
#include "sound/sample_memory.h"
#include "support/gf1_port_trace.h"

namespace tiny {

// One entry of a packed row; -1 leaves a part out.
struct Entry {
  int channel = 0;
  int note = -1;  // with the instrument
  int instrument = 0;
  int volume = -1;
  int command = -1;
  int parameter = 0;
};

inline Entry Note(int channel, int note, int instrument) { return {channel, note, instrument}; }
inline Entry Volume(int channel, int volume) { return {channel, -1, 0, volume}; }
inline Entry Command(int channel, int command, int parameter) { return {channel, -1, 0, -1, command, parameter}; }
inline Entry NoteCommand(int channel, int note, int instrument, int command, int parameter) {
  return {channel, note, instrument, -1, command, parameter};
}

inline std::vector<uint8_t> Row(std::initializer_list<Entry> entries) {
  std::vector<uint8_t> bytes;
  for (const Entry& e : entries) {
    uint8_t flag = static_cast<uint8_t>(e.channel);
    if (e.note >= 0) flag |= 0x20;
    if (e.volume >= 0) flag |= 0x40;
    if (e.command >= 0) flag |= 0x80;
    bytes.push_back(flag);
    if (e.note >= 0) {
      bytes.push_back(static_cast<uint8_t>(e.note));
      bytes.push_back(static_cast<uint8_t>(e.instrument));
    }
    if (e.volume >= 0) bytes.push_back(static_cast<uint8_t>(e.volume));
    if (e.command >= 0) {
      bytes.push_back(static_cast<uint8_t>(e.command));
      bytes.push_back(static_cast<uint8_t>(e.parameter));
    }
  }
  bytes.push_back(0);
  return bytes;
}

// The rows given, then empty rows up to 64.
inline std::vector<uint8_t> Pattern(std::initializer_list<std::vector<uint8_t>> rows) {
  std::vector<uint8_t> bytes;
  size_t n = 0;
  for (const auto& r : rows) {
    bytes.insert(bytes.end(), r.begin(), r.end());
    ++n;
  }
  for (; n < 64; ++n) bytes.push_back(0);
  return bytes;
}

// A pattern whose row r (0..63) sets the volume of channel 0 to r: shows which row was read.
inline std::vector<uint8_t> NumberedRows() {
  std::vector<uint8_t> bytes;
  for (int r = 0; r < 64; ++r) {
    auto row = Row({Volume(0, r)});
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  return bytes;
}

class Song {
 public:
  Song() {
    std::memcpy(order_.magic, "KWVp", 4);
    std::memset(order_.entries, 255, sizeof order_.entries);
  }
  ~Song() { Remove(); }
  Song(const Song&) = delete;
  Song& operator=(const Song&) = delete;

  void Order(std::initializer_list<int> patterns) {
    int i = 0;
    for (int p : patterns) order_.entries[i++] = static_cast<uint8_t>(p);
  }
  void SetPattern(uint8_t n, std::vector<uint8_t> rows) { patterns_[n] = std::move(rows); }
  // An instrument with its sample placed in card memory at 1000 x n, play-once.
  void Instrument(uint8_t n, uint16_t rate, uint16_t volume) {
    auto& r = instruments_[n];
    r = std::make_unique<vx::InstrumentRecord>();
    std::memset(r.get(), 0, sizeof *r);
    r->c2_rate = rate;
    r->default_volume = volume;
    r->sample_length = 900;
    vx::SampleSlot[n] = vx::SampleSlotRecord{1000 * n, 900, 0, 0, 0};
  }
  // Sample bytes (unsigned, zero level 80h) for instrument n, looping over the whole sample.
  void Sample(uint8_t n, std::vector<uint8_t> bytes) {
    auto& r = *instruments_.at(n);
    r.sample_length = static_cast<uint32_t>(bytes.size());
    r.loop_start = 0;
    r.loop_length = static_cast<int32_t>(bytes.size());
    samples_[n] = std::move(bytes);
  }
  // Hands everything to the store's tables and the player; samples go to card memory.
  void Install() {
    vx::CurrentOrderList = &order_;
    for (auto& [n, r] : instruments_) vx::InstrumentTable[n].record = r.get();
    for (auto& [n, bytes] : samples_) {
      vx::InstrumentTable[n].sample = bytes.data();
      vx::InstrumentTable[n].sample_bytes = static_cast<uint32_t>(bytes.size());
      vx::UploadInstrument(n);
    }
    for (auto& [n, rows] : patterns_) vx::RegisterPatternRows(n, rows.data(), static_cast<uint16_t>(rows.size()));
  }
  void Remove() {
    if (vx::CurrentOrderList == &order_) vx::CurrentOrderList = nullptr;
    for (auto& [n, r] : instruments_) {
      if (vx::InstrumentTable[n].record == r.get()) vx::InstrumentTable[n] = {};
      vx::SampleSlot[n] = {};
    }
    for (auto& [n, rows] : patterns_)
      if (vx::PatternRowTable[n].rows == rows.data()) vx::PatternRowTable[n] = {};
  }
  vx::OrderList& order() { return order_; }

 private:
  vx::OrderList order_;
  std::map<uint8_t, std::vector<uint8_t>> patterns_;
  std::map<uint8_t, std::unique_ptr<vx::InstrumentRecord>> instruments_;
  std::map<uint8_t, std::vector<uint8_t>> samples_;
};

// The program as loaded, then InitPlayer, and the card driver at 220h with the 14 voices that
// ResetCard sets.
inline void PlayerAsStarted() {
  vx::ResetProgramState();
  vx::InitPlayer();
  vx::ActiveVoiceCount = 14;
}

// A fresh machine (port trace on) made current, and a fresh player.
class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() : machine_(Config()), scope_(machine_) { PlayerAsStarted(); }
  ~PlayerTest() override {
    song.Remove();
    vx::PlayingFlag = 0;
  }

  static pc::MachineConfig Config() {
    pc::MachineConfig config;
    config.record_ports = true;
    return config;
  }

  // Starts the song at (position, row) and forgets the ports written so far.
  void Start(uint16_t position = 0, uint16_t row = 0) {
    song.Install();
    vx::StartSong(position, row);
    machine_.ClearPortTrace();
  }
  // Voice operations since the last call.
  std::vector<std::string> Ops() {
    auto ops = gf1_trace::VoiceOps(machine_.port_trace());
    machine_.ClearPortTrace();
    return ops;
  }
  // Runs one row tick, then `effects` effects ticks, and returns the voice operations of each
  // tick (the row tick first).
  std::vector<std::vector<std::string>> Ticks(int effects) {
    std::vector<std::vector<std::string>> out;
    vx::DecodeRow();
    out.push_back(Ops());
    for (int i = 0; i < effects; ++i) {
      vx::RunTickEffects();
      out.push_back(Ops());
    }
    return out;
  }

  pc::Machine machine_;
  pc::MachineScope scope_;
  Song song;
};

}  // namespace tiny

namespace tiny {

inline std::string Vol(int voice, int volume) {
  return "v" + std::to_string(voice) + " vol=" + std::to_string(vx::VolumeTable[volume]);
}
inline std::string Stop(int voice) { return "v" + std::to_string(voice) + " stop"; }
inline std::string Running(int voice) { return "v" + std::to_string(voice) + " run"; }
using gf1_trace::Freq;

}  // namespace tiny

namespace tiny {

// True when the voice operations hold `op`; the operations are printed when they do not.
inline ::testing::AssertionResult Has(const std::vector<std::string>& ops, const std::string& op) {
  for (const std::string& o : ops)
    if (o == op) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "no \"" << op << "\" among:";
  for (const std::string& o : ops) failure << " \"" << o << "\"";
  return failure;
}

}  // namespace tiny
