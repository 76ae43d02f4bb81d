// The last screen shown.
#include "host/shown_screen.h"

#include <cstring>

namespace host {

// Every part is compared and copied even after a difference is found, so state_ always ends equal
// to what was just seen.
bool ShownScreen::Changed(const pc::Vga& vga) {
  uint8_t* saved = state_.data();
  bool changed = !shown_;
  shown_ = true;
  auto compare = [&](const void* now, size_t bytes) {
    if (std::memcmp(saved, now, bytes) != 0) {
      std::memcpy(saved, now, bytes);
      changed = true;
    }
    saved += bytes;
  };
  for (int p = 0; p < 4; ++p) compare(vga.plane(p), kPlaneBytes);
  for (int c = 0; c < 16; ++c) {
    // Each of the 16 attribute colours is resolved through the DAC, so a change to either table
    // that alters a shown colour is caught.
    const pc::DacColour& d = vga.dac(vga.attribute_palette(c));
    const uint8_t colour[3] = {d.red, d.green, d.blue};
    compare(colour, 3);
  }
  const uint8_t modes[2] = {vga.mode(), vga.crtc(9)};
  compare(modes, 2);
  return changed;
}

}  // namespace host
