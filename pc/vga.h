// The display adapter: four 64 KB planes behind the map mask and the read map select, the
// DAC, CRT controller register 9 and the vertical retrace bit of input status 1.
// It answers the ports of an EGA/VGA-class adapter; the host turns its planes into pictures.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "pc/port_bus.h"
#include "pc/time.h"

namespace pc {

struct DacColour {
  uint8_t red = 0;  // 6-bit components, 0..63
  uint8_t green = 0;
  uint8_t blue = 0;
};

class Vga : public PortDevice {
 public:
  static constexpr uint32_t kPlaneBytes = 65536;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 400;
  static constexpr int kRowBytes = 80;

  // `retrace_now` answers whether the vertical retrace is in progress now; the machine
  // decides how time passes while the program polls the bit.
  explicit Vga(std::function<bool()> retrace_now);
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // Interrupt 10h, set mode.
  void SetMode(uint8_t mode);
  uint8_t mode() const { return mode_; }
  bool graphics() const { return mode_ == 0x0E; }

  // Display memory, as the processor sees it through the adapter.
  void Store8(uint16_t offset, uint8_t value);
  uint8_t Load8(uint16_t offset) const { return planes_[read_plane_][offset]; }

  // Direct views, for tests and for presenting the screen.
  const uint8_t* plane(int p) const { return planes_[p].data(); }
  uint8_t* plane(int p) { return planes_[p].data(); }
  uint8_t map_mask() const { return map_mask_; }
  uint8_t read_plane() const { return read_plane_; }
  uint8_t crtc(int index) const { return crtc_[index & 0x1F]; }
  const DacColour& dac(int index) const { return dac_[index & 0xFF]; }
  uint8_t attribute_palette(int colour) const { return attribute_[colour & 0x0F]; }
  // Memory rows shown per displayed scan line pair: 400 distinct rows only when register 9
  // holds no doubling and one scan line per row.
  int DisplayedRow(int scan_line) const;

 private:
  std::array<std::array<uint8_t, kPlaneBytes>, 4> planes_{};
  std::array<DacColour, 256> dac_{};
  std::array<uint8_t, 16> attribute_{};
  std::array<uint8_t, 32> crtc_{};
  std::array<uint8_t, 8> sequencer_{};
  std::array<uint8_t, 16> graphics_{};
  uint8_t sequencer_index_ = 0;
  uint8_t graphics_index_ = 0;
  uint8_t crtc_index_ = 0;
  uint8_t dac_write_index_ = 0;
  uint8_t dac_read_index_ = 0;
  int dac_component_ = 0;
  int dac_read_component_ = 0;
  uint8_t map_mask_ = 0x0F;
  uint8_t read_plane_ = 0;
  uint8_t mode_ = 0x03;
  std::function<bool()> retrace_now_;
};

}  // namespace pc
