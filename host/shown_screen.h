// What a real-time front end last showed of the adapter: the planes' shown rows, the 16
// colours and the mode. An unchanged screen is neither converted nor drawn again, so a reader
// idling on a page costs next to nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/vga.h"

namespace host {

class ShownScreen {
 public:
  // Compares what the picture depends on (not the picture) with what was last shown, and
  // keeps the new state. The first call always reports a change.
  bool Changed(const pc::Vga& vga);

 private:
  // Rows 0..399 at most, whatever the row doubling.
  static constexpr size_t kPlaneBytes = pc::Vga::kHeight * pc::Vga::kRowBytes;
  std::vector<uint8_t> state_ = std::vector<uint8_t>(4 * kPlaneBytes + 16 * 3 + 2);
  bool shown_ = false;
};

}  // namespace host
