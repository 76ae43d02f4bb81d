// The PC's I/O port space: devices register for the ports they decode.
// A port that no device decodes reads FFh and ignores writes, as on an open bus.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

namespace pc {

// A device on the bus. 16-bit accesses default to two 8-bit accesses (low byte first).
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t In8(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
  virtual uint16_t In16(uint16_t port);
  virtual void Out16(uint16_t port, uint16_t value);
};

class PortBus {
 public:
  PortBus();
  PortBus(const PortBus&) = delete;
  PortBus& operator=(const PortBus&) = delete;

  void Map(uint16_t first, uint16_t last, PortDevice* device);
  void Unmap(uint16_t first, uint16_t last);

  uint8_t In8(uint16_t port);
  void Out8(uint16_t port, uint8_t value);
  uint16_t In16(uint16_t port);
  void Out16(uint16_t port, uint16_t value);

 private:
  std::unique_ptr<std::array<PortDevice*, 65536>> devices_;
};

}  // namespace pc
