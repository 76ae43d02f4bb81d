// A walk over every chunk and packed row of a song file.
#include "tools/song_check.h"

#include <cstring>

#include "song/song_store.h"
#include "tools/pack_fault.h"
#include "tools/song_writer.h"

namespace tools {

namespace {

constexpr int kRowsPerPattern = 64;

// Reads a little-endian 16-bit word, so bytes 34h, 12h give 1234h; the caller must already have
// checked with Need that both bytes lie inside the file.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Walks the file in a fixed order: header, order list, position tables, every pattern, then every
// present instrument. It throws at the first fault, so later parts are never looked at once one
// fails.
class Checker {
 public:
  Checker(const std::string& file, const std::vector<uint8_t>& bytes) : file_(file), b_(bytes) {}

  [[noreturn]] void Fail(size_t at, const std::string& what) const {
    throw PackFault(file_, 0, "byte " + std::to_string(at) + ": " + what);
  }
  // The range from `at` for `count` bytes must end within the file: with 100 bytes, at 96 and
  // count 8 fails, and at 96 and count 4 passes.
  void Need(size_t at, size_t count, const std::string& what) const {
    if (at + count > b_.size()) Fail(at, what + " runs past the end of the file");
  }

  void Run() {
    // Checked first because the copy of the header and the order-list reads below rely on these
    // bytes being there.
    Need(0, sizeof(vx::SongHeader) + sizeof(vx::OrderList), "the header and order list");
    vx::SongHeader header;
    std::memcpy(&header, b_.data(), sizeof header);
    if (header.last_pattern > 255) Fail(48, "last pattern number " + std::to_string(header.last_pattern) + " > 255");
    if (header.instrument_count > 255)
      Fail(52, "instrument count " + std::to_string(header.instrument_count) + " > 255");
    if (header.last_channel > 32) Fail(50, "last channel number " + std::to_string(header.last_channel) + " > 32");
    last_channel_ = header.last_channel;
    instruments_ = header.instrument_count;
    // The order entries start four bytes into the order list.
    const size_t order_at = sizeof(vx::SongHeader) + 4;
    bool ended = false;
    // Only entries before the first 255 are checked against the last pattern. With last pattern 1,
    // the entries 0, 1, 255 pass, and 0, 2, 255 fail at position 1.
    for (int i = 0; i < 256 && !ended; ++i) {
      const uint8_t e = b_[order_at + i];
      if (e == 255) {
        ended = true;
      } else if (e > header.last_pattern) {
        Fail(order_at + i, "order position " + std::to_string(i) + " names pattern " + std::to_string(e) +
                               ", beyond the last pattern " + std::to_string(header.last_pattern));
      }
    }
    if (!ended) Fail(order_at, "the order list has no end marker (255)");
    if (b_[order_at] == 255) Fail(order_at, "the order list is empty");
    const size_t tables = sizeof(vx::SongHeader) + sizeof(vx::OrderList);
    const size_t pattern_table = tables + 2 * header.instrument_count;
    // Both tables follow the order list: two bytes per instrument, then two bytes per pattern.
    // Their sizes come from the header counts already bounded above.
    Need(tables, 2 * header.instrument_count + 2 * (header.last_pattern + 1), "the position tables");
    for (int n = 0; n <= header.last_pattern; ++n)
      CheckPattern(n, Word(b_, pattern_table + 2 * n), pattern_table + 2 * n);
    // Instruments are numbered from 1, and a table word of 0 marks one as absent, so it is
    // skipped.
    for (int n = 1; n <= header.instrument_count; ++n) {
      const uint16_t pos = Word(b_, tables + 2 * (n - 1));
      if (pos != 0) CheckInstrument(n, pos);
    }
  }

 private:
  void CheckPattern(int n, uint16_t pos, size_t table_at) {
    const std::string name = "pattern " + std::to_string(n);
    if (pos == 0) Fail(table_at, name + " has position 0, inside the header");
    // Table positions count 16-byte units: position 20h is byte 512. The row data's length is the
    // word four bytes into the descriptor.
    const size_t at = 16u * pos;
    Need(at, sizeof(vx::PatternBlock), name + "'s descriptor");
    const uint16_t length = Word(b_, at + 4);
    const size_t rows = at + sizeof(vx::PatternBlock);
    Need(rows, length, name + "'s row data");
    size_t p = rows;
    const size_t end = rows + length;
    // Exactly 64 rows are read, each a run of entries ended by a 0 flag byte. Row bytes left over
    // within `length` after row 63 are not examined.
    for (int row = 0; row < kRowsPerPattern; ++row) {
      const std::string where = name + ", row " + std::to_string(row);
      while (true) {
        if (p >= end) Fail(p, where + " runs past the pattern's row data");
        const uint8_t flag = b_[p++];
        if (flag == 0) break;
        const int channel = flag & 0x1F;
        if (channel > last_channel_)
          Fail(p - 1, where + ": channel " + std::to_string(channel) + " beyond the last channel " +
                          std::to_string(last_channel_));
        // The payload size comes from the flag bits: 20h gives 2 bytes, 40h gives 1, and 80h gives
        // 2. Flag E3h is channel 3 with 5 bytes. The whole payload is bounds-checked before any of
        // it is read.
        const size_t size = ((flag & 0x20) ? 2 : 0) + ((flag & 0x40) ? 1 : 0) + ((flag & 0x80) ? 2 : 0);
        if (p + size > end) Fail(p, where + " runs past the pattern's row data");
        if (flag & 0x20) {
          if (b_[p] > 96) Fail(p, where + ": note " + std::to_string(b_[p]) + " beyond 96");
          // Instrument 0 passes, as does any number up to the header's count.
          if (b_[p + 1] > instruments_)
            Fail(p + 1, where + ": instrument " + std::to_string(b_[p + 1]) + " beyond the instrument count");
          p += 2;
        }
        if (flag & 0x40) {
          // 255 is let through as a volume besides 0 to 64.
          if (b_[p] > 64 && b_[p] != 255) Fail(p, where + ": volume " + std::to_string(b_[p]) + " beyond 64");
          p += 1;
        }
        if (flag & 0x80) {
          if (b_[p] > 15) Fail(p, where + ": command " + std::to_string(b_[p]) + " beyond 15");
          p += 2;
        }
      }
    }
  }

  void CheckInstrument(int n, uint16_t pos) {
    const std::string name = "instrument " + std::to_string(n);
    const size_t at = 16u * pos;
    Need(at, sizeof(vx::InstrumentRecord), name + "'s record");
    vx::InstrumentRecord r;
    std::memcpy(&r, &b_[at], sizeof r);
    // Card memory is summed over instruments in table order, so the fault is reported at the first
    // instrument that pushes the total over.
    card_bytes_ += CardBytesOfSample(r.sample_length);
    if (card_bytes_ > kCardMemoryBytes)
      Fail(at + 19, name + ": the samples up to here need more than the card's " + std::to_string(kCardMemoryBytes) +
                        " bytes of memory");
    Need(at + sizeof r, r.sample_length, name + "'s sample");
    if (r.default_volume > 64) Fail(at + 31, name + ": default volume beyond 64");
    // Only loops longer than 2 are checked; the sum is widened to 64 bits so that it cannot wrap.
    if (r.loop_length > 2 && static_cast<uint64_t>(r.loop_start) + r.loop_length > r.sample_length)
      Fail(at + 23, name + ": the loop ends beyond the sample");
  }

  // Both are references, so a Checker must not outlive the name and bytes it was given.
  const std::string& file_;
  const std::vector<uint8_t>& b_;
  int last_channel_ = 0;
  int instruments_ = 0;
  uint64_t card_bytes_ = 0;
};

}  // namespace

void CheckSongFile(const std::string& file, const std::vector<uint8_t>& bytes) { Checker(file, bytes).Run(); }

}  // namespace tools
