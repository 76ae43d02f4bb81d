// The planar display adapter.
#include "pc/vga.h"

namespace pc {

namespace {

// The DAC's first 64 entries after a mode set: the EGA's 64 colours (rgbRGB bits).
DacColour EgaColour(int i) {
  // The high bit counts 42 and the low bit 21, so a component is 0, 21, 42 or 63; i = 04h gives
  // (42, 0, 0) and i = 3Fh gives (63, 63, 63).
  auto level = [&](int high_bit, int low_bit) {
    return static_cast<uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
  };
  return DacColour{level(2, 5), level(1, 4), level(0, 3)};
}

}  // namespace

// An empty retrace_now makes port 3DAh always read 0.
Vga::Vga(std::function<bool()> retrace_now) : retrace_now_(std::move(retrace_now)) {}

void Vga::SetMode(uint8_t mode) {
  mode_ = mode;
  for (auto& p : planes_) p.fill(0);
  for (int i = 0; i < 256; ++i) dac_[i] = i < 64 ? EgaColour(i) : DacColour{};
  static constexpr uint8_t kPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                           0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
  // Colours 8 to 15 take DAC entries 10h to 17h, so colour 9 shows entry 11h, which is (0, 21,
  // 42).
  for (int i = 0; i < 16; ++i) attribute_[i] = kPalette[i];
  crtc_.fill(0);
  // 200-line modes scan each row twice; the 400-line text mode shows 16 lines per character row.
  crtc_[9] = mode == 0x0E ? 0xC0 : 0x4F;
  // The cached map mask and read plane are reset together with the registers they mirror, so
  // reading the registers back agrees with what stores and loads use.
  map_mask_ = 0x0F;
  sequencer_[2] = 0x0F;
  read_plane_ = 0;
  graphics_[4] = 0;
}

int Vga::DisplayedRow(int scan_line) const {
  const int per_row = (crtc_[9] & 0x1F) + 1;
  const int doubled = (crtc_[9] & 0x80) ? 2 : 1;
  return scan_line / (per_row * doubled);
}

void Vga::Store8(uint16_t offset, uint8_t value) {
  // Only planes whose mask bit is set are written: mask 05h writes planes 0 and 2, and mask 0
  // writes none.
  for (int p = 0; p < 4; ++p)
    if (map_mask_ & (1 << p)) planes_[p][offset] = value;
}

uint8_t Vga::In8(uint16_t port) {
  switch (port) {
    // Index registers read back exactly as written; only their use is masked to the size of the
    // register file.
    case 0x3C4: return sequencer_index_;
    case 0x3C5: return sequencer_[sequencer_index_ & 7];
    case 0x3CE: return graphics_index_;
    case 0x3CF: return graphics_[graphics_index_ & 15];
    case 0x3D4: return crtc_index_;
    case 0x3D5: return crtc_[crtc_index_ & 0x1F];
    case 0x3C8: return dac_write_index_;
    case 0x3C9: {
      const DacColour& c = dac_[dac_read_index_];
      const uint8_t v = dac_read_component_ == 0 ? c.red : dac_read_component_ == 1 ? c.green : c.blue;
      // Reads step through red, green and blue; after blue the read index moves on and, being
      // 8-bit, wraps from 255 to 0.
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        ++dac_read_index_;
      }
      return v;
    }
    case 0x3DA: {
      // Bit 3: vertical retrace; bit 0: display disabled (also set during the retrace).
      const bool retrace = retrace_now_ && retrace_now_();
      // 09h sets bits 3 and 0 together.
      return retrace ? 0x09 : 0x00;
    }
    // Other ports read FFh, as on an open bus.
    default: return 0xFF;
  }
}

void Vga::Out8(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C4: sequencer_index_ = value; break;
    case 0x3C5:
      sequencer_[sequencer_index_ & 7] = value;
      // Sequencer register 2 also sets the cached map mask (low four bits) that Store8 uses.
      if ((sequencer_index_ & 7) == 2) map_mask_ = value & 0x0F;
      break;
    case 0x3CE: graphics_index_ = value; break;
    case 0x3CF:
      graphics_[graphics_index_ & 15] = value;
      // Graphics register 4 also sets the cached read plane (low two bits) that Load8 uses.
      if ((graphics_index_ & 15) == 4) read_plane_ = value & 3;
      break;
    case 0x3D4: crtc_index_ = value; break;
    case 0x3D5: crtc_[crtc_index_ & 0x1F] = value; break;
    case 0x3C7:
      // Writing a DAC index restarts at the red component.
      dac_read_index_ = value;
      dac_read_component_ = 0;
      break;
    case 0x3C8:
      dac_write_index_ = value;
      dac_component_ = 0;
      break;
    case 0x3C9: {
      DacColour& c = dac_[dac_write_index_];
      // Only 6 bits are kept; 0FFh is stored as 3Fh.
      const uint8_t v = value & 0x3F;
      if (dac_component_ == 0)
        c.red = v;
      else if (dac_component_ == 1)
        c.green = v;
      else
        c.blue = v;
      if (++dac_component_ == 3) {
        dac_component_ = 0;
        ++dac_write_index_;
      }
      break;
    }
    default: break;
  }
}

}  // namespace pc
