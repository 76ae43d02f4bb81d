// The display layer.
#include "viewer/display.h"

#include "platform/interrupts.h"
#include "platform/ports.h"
#include "platform/video.h"

// Last: nothing after it may reach past the platform.
#include "platform/seam_guard.h"

namespace vx {

// Entry i is i for 0..7 and i + 8 for 8..15.
const uint8_t ColourMap[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                               0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};

namespace {
constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
}  // namespace

void EnterPageMode() {
  platform::SetVideoMode(platform::kVideoModePlanar);
  // Maximum scan line := 0: no doubling, so each of the 400 memory rows is its own scan line.
  platform::InterruptsDisabled guard;
  // The low byte of the 16-bit write picks the register and the high byte is its value. Interrupts
  // stay off so nothing else can move the index in between.
  platform::OutPort16(kCrtcIndex, 0x0009);
}

void SetPlaneMask(uint8_t mask) {
  platform::InterruptsDisabled guard;
  // Sequencer register 2, the map mask, takes the mask in the high byte: PagePlaneMask 8 gives
  // 0802h.
  platform::OutPort16(kSequencerIndex, static_cast<uint16_t>(mask * 256 + 2));
}

void SetReadPlane(uint8_t plane) {
  platform::InterruptsDisabled guard;
  // Graphics register 4, read map select: plane 3 gives 0304h.
  platform::OutPort16(kGraphicsIndex, static_cast<uint16_t>(plane * 256 + 4));
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  platform::InterruptsDisabled guard;
  // The index comes first, then red, green and blue in that order, with interrupts off so the
  // three components are not split.
  platform::OutPort8(kDacWriteIndex, index);
  platform::OutPort8(kDacData, red);
  platform::OutPort8(kDacData, green);
  platform::OutPort8(kDacData, blue);
}

void CopyToScreen(uint16_t offset, const uint8_t* source, uint32_t count) {
  // `count` must be a multiple of 4, or the last load reads past the source. offset + b wraps in
  // 16 bits.
  for (uint32_t b = 0; b < count; b += 4) {
    // Assembled little-endian, so source byte b lands at display byte offset + b.
    const uint32_t value = static_cast<uint32_t>(source[b]) | static_cast<uint32_t>(source[b + 1]) << 8 |
                           static_cast<uint32_t>(source[b + 2]) << 16 | static_cast<uint32_t>(source[b + 3]) << 24;
    platform::VideoStore32(static_cast<uint16_t>(offset + b), value);
  }
}

void WaitVerticalRetrace() {
  // Waits out any retrace already under way, then for the next one to begin, so the caller always
  // starts at the beginning of a retrace.
  while (platform::InPort8(kInputStatus1) & kVerticalRetrace) {
  }
  while (!(platform::InPort8(kInputStatus1) & kVerticalRetrace)) {
  }
}

}  // namespace vx
