// The I/O port space.
#include "pc/port_bus.h"

namespace pc {

// The default word read takes two byte reads, low byte first; port + 1 wraps, so a word at FFFFh
// pairs with port 0000h.
uint16_t PortDevice::In16(uint16_t port) {
  const uint8_t low = In8(port);
  const uint8_t high = In8(static_cast<uint16_t>(port + 1));
  return static_cast<uint16_t>(low | (high << 8));
}

void PortDevice::Out16(uint16_t port, uint16_t value) {
  Out8(port, static_cast<uint8_t>(value & 0xFF));
  Out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// The 65536-entry pointer table lives on the heap, and every port starts with no device, so it
// reads FFh.
PortBus::PortBus() : devices_(std::make_unique<std::array<PortDevice*, 65536>>()) { devices_->fill(nullptr); }

void PortBus::Map(uint16_t first, uint16_t last, PortDevice* device) {
  // The counter is 32-bit so that last = FFFFh ends the loop; a 16-bit counter would wrap to 0. A
  // later Map takes a port from its earlier device, and first > last maps nothing.
  for (uint32_t p = first; p <= last; ++p) (*devices_)[p] = device;
}

void PortBus::Unmap(uint16_t first, uint16_t last) { Map(first, last, nullptr); }

uint8_t PortBus::In8(uint16_t port) {
  PortDevice* device = (*devices_)[port];
  return device ? device->In8(port) : 0xFF;
}

void PortBus::Out8(uint16_t port, uint8_t value) {
  if (PortDevice* device = (*devices_)[port]) device->Out8(port, value);
}

uint16_t PortBus::In16(uint16_t port) {
  PortDevice* device = (*devices_)[port];
  // The device's own word access is used only when one device decodes both ports; otherwise each
  // half goes to its own port, so a word that straddles two devices or an empty port still gives
  // FFh for the empty half.
  if (device && device == (*devices_)[static_cast<uint16_t>(port + 1)]) return device->In16(port);
  const uint8_t low = In8(port);
  const uint8_t high = In8(static_cast<uint16_t>(port + 1));
  return static_cast<uint16_t>(low | (high << 8));
}

void PortBus::Out16(uint16_t port, uint16_t value) {
  PortDevice* device = (*devices_)[port];
  // The same rule as In16: the device's Out16 only when one device decodes both bytes; otherwise
  // two routed byte writes, low byte first.
  if (device && device == (*devices_)[static_cast<uint16_t>(port + 1)]) {
    device->Out16(port, value);
    return;
  }
  Out8(port, static_cast<uint8_t>(value & 0xFF));
  Out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

}  // namespace pc
