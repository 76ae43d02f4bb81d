// Small tracker modules written in a test, in the layouts of XM, S3M and IT: patterns of any
// length and width, samples of 8 or 16 bits with loops, instruments with key maps. Only what
// the import tests need; every field not named here is written as the trackers' defaults.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace modfix {

// One cell, in the format's own numbers: XM notes 1..96 (97 key off), S3M notes as octave
// and semitone nibbles (254 key off), IT notes 0..119 (255 key off); effects as the format
// numbers them (XM 0..35; S3M and IT 1 = A, 2 = B, ...).
struct Cell {
  int note = -1;  // -1: none
  int instrument = 0;
  int volume = -1;  // 0..64; -1: none
  int effect = 0;   // with parameter 0 and effect 0: none
  int parameter = 0;
  int volume_effect = 0;  // XM: a raw volume-column byte from 60h up, in place of `volume`
  bool empty() const {
    return note < 0 && instrument == 0 && volume < 0 && effect == 0 && parameter == 0 && volume_effect == 0;
  }
};

struct Pattern {
  int rows = 64;
  int channels = 4;
  std::vector<Cell> cells;
  Pattern(int r, int c) : rows(r), channels(c), cells(static_cast<size_t>(r) * c) {}
  Cell& At(int row, int channel) { return cells[static_cast<size_t>(row) * channels + channel]; }
  const Cell& At(int row, int channel) const { return cells[static_cast<size_t>(row) * channels + channel]; }
};

struct Sample {
  std::string name = "sample";
  std::vector<int16_t> frames;  // 8-bit samples use -128..127
  bool sixteen_bit = false;
  bool loop = false;
  bool ping_pong = false;
  uint32_t loop_start = 0, loop_end = 0;  // frames
  int volume = 64;
  int global_volume = 64;               // IT
  int relative_note = 0, finetune = 0;  // XM
  uint32_t rate = 8363;                 // S3M C-4 and IT C-5 rate
};

struct Instrument {
  std::string name = "instrument";
  std::vector<int> samples;  // the module's samples, by index
  // For each key (XM: 96 from C-0; IT: 120 from C-0) the index into `samples`.
  std::array<uint8_t, 120> key_sample{};
};

struct Module {
  std::string name = "test module";
  int channels = 4;
  int speed = 6, tempo = 125;
  bool linear = true;  // XM and IT
  std::vector<int> order = {0};
  std::vector<Pattern> patterns;
  std::vector<Sample> samples;
  std::vector<Instrument> instruments;
};

class Bytes {
 public:
  std::vector<uint8_t> b;
  size_t size() const { return b.size(); }
  void U8(int v) { b.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { U8(v & 0xFF), U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  void Text(const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) U8(i < s.size() ? s[i] : 0);
  }
  void Zeros(size_t n) { b.insert(b.end(), n, 0); }
  void Align16() { Zeros((16 - b.size() % 16) % 16); }
  void Put16(size_t at, uint32_t v) { b[at] = v & 0xFF, b[at + 1] = (v >> 8) & 0xFF; }
  void Put32(size_t at, uint32_t v) { Put16(at, v & 0xFFFF), Put16(at + 2, v >> 16); }
};

// Fast Tracker II: unpacked pattern cells, delta-coded samples inside their instruments.
inline std::vector<uint8_t> XmBytes(const Module& m) {
  Bytes o;
  o.Text("Extended Module: ", 17);
  o.Text(m.name, 20);
  o.U8(0x1A);
  o.Text("test writer", 20);
  o.U16(0x0104);
  o.U32(276);
  o.U16(static_cast<uint32_t>(m.order.size()));
  o.U16(0);
  o.U16(m.channels);
  o.U16(static_cast<uint32_t>(m.patterns.size()));
  o.U16(static_cast<uint32_t>(m.instruments.size()));
  o.U16(m.linear ? 1 : 0);
  o.U16(m.speed);
  o.U16(m.tempo);
  for (int i = 0; i < 256; ++i) o.U8(i < static_cast<int>(m.order.size()) ? m.order[i] : 0);
  for (const Pattern& p : m.patterns) {
    o.U32(9);
    o.U8(0);
    o.U16(p.rows);
    o.U16(static_cast<uint32_t>(p.rows * p.channels * 5));
    for (const Cell& c : p.cells) {
      o.U8(c.note < 0 ? 0 : c.note);
      o.U8(c.instrument);
      o.U8(c.volume_effect ? c.volume_effect : c.volume < 0 ? 0 : 0x10 + c.volume);
      o.U8(c.effect);
      o.U8(c.parameter);
    }
  }
  for (const Instrument& ins : m.instruments) {
    o.U32(263);
    o.Text(ins.name, 22);
    o.U8(0);
    o.U16(static_cast<uint32_t>(ins.samples.size()));
    o.U32(40);
    for (int k = 0; k < 96; ++k) o.U8(ins.key_sample[k]);
    o.Zeros(96 + 14 + 2 + 22);  // envelopes off, no vibrato, no fadeout, reserved
    for (int s : ins.samples) {
      const Sample& x = m.samples[s];
      const uint32_t width = x.sixteen_bit ? 2 : 1;
      o.U32(static_cast<uint32_t>(x.frames.size()) * width);
      o.U32(x.loop_start * width);
      o.U32((x.loop_end - x.loop_start) * width);
      o.U8(x.volume);
      o.U8(x.finetune & 0xFF);
      o.U8((x.loop ? (x.ping_pong ? 2 : 1) : 0) | (x.sixteen_bit ? 0x10 : 0));
      o.U8(128);
      o.U8(x.relative_note & 0xFF);
      o.U8(0);
      o.Text(x.name, 22);
    }
    for (int s : ins.samples) {
      const Sample& x = m.samples[s];
      int previous = 0;
      for (int16_t v : x.frames) {
        const int delta = v - previous;
        previous = v;
        if (x.sixteen_bit)
          o.U16(static_cast<uint16_t>(delta));
        else
          o.U8(delta & 0xFF);
      }
    }
  }
  return o.b;
}

// Scream Tracker 3: every sample an instrument, unsigned sample data, packed rows of 64.
inline std::vector<uint8_t> S3mBytes(const Module& m) {
  Bytes o;
  o.Text(m.name, 28);
  o.U8(0x1A);
  o.U8(16);
  o.U16(0);
  o.U16(static_cast<uint32_t>(m.order.size()));
  o.U16(static_cast<uint32_t>(m.samples.size()));
  o.U16(static_cast<uint32_t>(m.patterns.size()));
  o.U16(0);
  o.U16(0x1320);
  o.U16(2);  // unsigned samples
  o.Text("SCRM", 4);
  o.U8(64);
  o.U8(m.speed);
  o.U8(m.tempo);
  o.U8(0xB0);
  o.U8(0);
  o.U8(0);  // no panning table
  o.Zeros(8);
  o.U16(0);
  for (int c = 0; c < 32; ++c) o.U8(c < m.channels ? (c & 15) : 255);
  for (int e : m.order) o.U8(e);
  const size_t pointers = o.size();
  o.Zeros(2 * (m.samples.size() + m.patterns.size()));
  for (size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& x = m.samples[i];
    o.Align16();
    o.Put16(pointers + 2 * i, static_cast<uint32_t>(o.size() / 16));
    const size_t header = o.size();
    o.U8(1);
    o.Text("", 12);
    o.U8(0);
    o.U16(0);  // data pointer, set below
    o.U32(static_cast<uint32_t>(x.frames.size()));
    o.U32(x.loop_start);
    o.U32(x.loop ? x.loop_end : 0);
    o.U8(x.volume);
    o.U8(0);
    o.U8(0);
    o.U8((x.loop ? 1 : 0) | (x.sixteen_bit ? 4 : 0));
    o.U32(x.rate);
    o.Zeros(12);
    o.Text(x.name, 28);
    o.Text("SCRS", 4);
    o.Align16();
    o.Put16(header + 14, static_cast<uint32_t>(o.size() / 16));
    for (int16_t v : x.frames) {
      if (x.sixteen_bit)
        o.U16(static_cast<uint16_t>(v + 32768));
      else
        o.U8(v + 128);
    }
  }
  for (size_t n = 0; n < m.patterns.size(); ++n) {
    const Pattern& p = m.patterns[n];
    o.Align16();
    o.Put16(pointers + 2 * (m.samples.size() + n), static_cast<uint32_t>(o.size() / 16));
    const size_t start = o.size();
    o.U16(0);
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < p.channels && r < p.rows; ++c) {
        const Cell& x = p.At(r, c);
        if (x.empty()) continue;
        const bool note = x.note >= 0 || x.instrument != 0;
        o.U8(c | (note ? 0x20 : 0) | (x.volume >= 0 ? 0x40 : 0) | (x.effect ? 0x80 : 0));
        if (note) o.U8(x.note >= 0 ? x.note : 255), o.U8(x.instrument);
        if (x.volume >= 0) o.U8(x.volume);
        if (x.effect) o.U8(x.effect), o.U8(x.parameter);
      }
      o.U8(0);
    }
    o.Put16(start, static_cast<uint32_t>(o.size() - start));
  }
  return o.b;
}

// Impulse Tracker 2.14: new-style instruments with key maps, signed samples, packed rows.
inline std::vector<uint8_t> ItBytes(const Module& m) {
  Bytes o;
  o.Text("IMPM", 4);
  o.Text(m.name, 26);
  o.U16(0x1004);
  o.U16(static_cast<uint32_t>(m.order.size()));
  o.U16(static_cast<uint32_t>(m.instruments.size()));
  o.U16(static_cast<uint32_t>(m.samples.size()));
  o.U16(static_cast<uint32_t>(m.patterns.size()));
  o.U16(0x0214);
  o.U16(0x0214);
  o.U16(1 | 4 | (m.linear ? 8 : 0));  // stereo, instruments, linear slides
  o.U16(0);
  o.U8(128);
  o.U8(48);
  o.U8(m.speed);
  o.U8(m.tempo);
  o.U8(128);
  o.U8(0);
  o.U16(0);
  o.U32(0);
  o.U32(0);
  for (int c = 0; c < 64; ++c) o.U8(32);
  for (int c = 0; c < 64; ++c) o.U8(64);
  for (int e : m.order) o.U8(e);
  const size_t pointers = o.size();
  o.Zeros(4 * (m.instruments.size() + m.samples.size() + m.patterns.size()));
  size_t slot = pointers;
  for (const Instrument& ins : m.instruments) {
    o.Put32(slot, static_cast<uint32_t>(o.size()));
    slot += 4;
    o.Text("IMPI", 4);
    o.Text("", 12);
    o.U8(0);
    o.U8(0);  // new-note action: cut
    o.U8(0);
    o.U8(0);
    o.U16(0);
    o.U8(0);
    o.U8(60);
    o.U8(128);   // instrument global volume
    o.U8(0x80);  // no default pan
    o.U8(0);
    o.U8(0);
    o.U16(0x0214);
    o.U8(static_cast<int>(ins.samples.size()));
    o.U8(0);
    o.Text(ins.name, 26);
    o.U8(0), o.U8(0), o.U8(0), o.U8(0);
    o.U16(0);
    for (int k = 0; k < 120; ++k) {
      o.U8(k);
      o.U8(ins.samples.empty() ? 0 : ins.samples[ins.key_sample[k]] + 1);
    }
    o.Zeros(3 * 82 + 4);  // envelopes off
  }
  std::vector<size_t> data_pointer;
  for (const Sample& x : m.samples) {
    o.Put32(slot, static_cast<uint32_t>(o.size()));
    slot += 4;
    o.Text("IMPS", 4);
    o.Text("", 12);
    o.U8(0);
    o.U8(x.global_volume);
    o.U8(1 | (x.sixteen_bit ? 2 : 0) | (x.loop ? 16 : 0) | (x.loop && x.ping_pong ? 64 : 0));
    o.U8(x.volume);
    o.Text(x.name, 26);
    o.U8(1);  // signed
    o.U8(0);
    o.U32(static_cast<uint32_t>(x.frames.size()));
    o.U32(x.loop_start);
    o.U32(x.loop_end);
    o.U32(x.rate);
    o.U32(0);
    o.U32(0);
    data_pointer.push_back(o.size());
    o.U32(0);
    o.U32(0);
  }
  for (size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& x = m.samples[i];
    o.Put32(data_pointer[i], static_cast<uint32_t>(o.size()));
    for (int16_t v : x.frames) {
      if (x.sixteen_bit)
        o.U16(static_cast<uint16_t>(v));
      else
        o.U8(v & 0xFF);
    }
  }
  for (const Pattern& p : m.patterns) {
    o.Put32(slot, static_cast<uint32_t>(o.size()));
    slot += 4;
    const size_t start = o.size();
    o.U16(0);
    o.U16(p.rows);
    o.U32(0);
    for (int r = 0; r < p.rows; ++r) {
      for (int c = 0; c < p.channels; ++c) {
        const Cell& x = p.At(r, c);
        if (x.empty()) continue;
        const int mask = (x.note >= 0 ? 1 : 0) | (x.instrument ? 2 : 0) | (x.volume >= 0 ? 4 : 0) |
                         (x.effect || x.parameter ? 8 : 0);
        o.U8((c + 1) | 0x80);
        o.U8(mask);
        if (mask & 1) o.U8(x.note);
        if (mask & 2) o.U8(x.instrument);
        if (mask & 4) o.U8(x.volume);
        if (mask & 8) o.U8(x.effect), o.U8(x.parameter);
      }
      o.U8(0);
    }
    o.Put16(start, static_cast<uint32_t>(o.size() - start - 8));
  }
  return o.b;
}

}  // namespace modfix
