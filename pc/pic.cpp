// The interrupt controller.
#include "pc/pic.h"

namespace pc {

uint8_t Pic::In8(uint16_t port) {
  std::lock_guard lock(mutex_);
  // Port 21h reads the mask, and any other port reads the in-service bits.
  return port == 0x21 ? mask_ : in_service_;
}

void Pic::Out8(uint16_t port, uint8_t value) {
  std::lock_guard lock(mutex_);
  if (port == 0x21) {
    mask_ = value;
    return;
  }
  // Only 20h acts, and IRQ 0 counts as the highest priority. The count rises even when nothing is
  // in service.
  if (value == 0x20) {  // non-specific EOI: the highest-priority request in service ends
    for (int irq = 0; irq < 8; ++irq)
      if (in_service_ & (1 << irq)) {
        in_service_ = static_cast<uint8_t>(in_service_ & ~(1 << irq));
        break;
      }
    ++eoi_count_;
  }
}

bool Pic::Raise(int irq) {
  std::lock_guard lock(mutex_);
  const uint8_t bit = static_cast<uint8_t>(1 << irq);
  // A refused request is not kept pending: nothing records it.
  if ((in_service_ & bit) || (mask_ & bit)) return false;
  in_service_ |= bit;
  return true;
}

bool Pic::InService(int irq) const {
  std::lock_guard lock(mutex_);
  return in_service_ & (1 << irq);
}

uint32_t Pic::end_of_interrupt_count() const {
  std::lock_guard lock(mutex_);
  return eoi_count_;
}

}  // namespace pc
