// The processor's interrupt flag, for a machine whose timer interrupt may run on another host
// thread (the sound callback's): disabling interrupts takes one recursive lock that every
// interrupt handler also holds for its whole run, so a handler never overlaps the program's
// critical sections, exactly as on one processor.
#pragma once
#include <cstdint>
#include <mutex>

namespace pc {

class CpuLock {
 public:
  CpuLock() = default;
  CpuLock(const CpuLock&) = delete;
  CpuLock& operator=(const CpuLock&) = delete;

  // Save the flag and disable; restore the saved flag. They nest, on any thread.
  uint32_t Disable();
  void Restore(uint32_t saved);
  // False while this thread has interrupts disabled (inside a handler, too).
  static bool EnabledHere();
  // Inside an interrupt handler on this thread: its accesses are not the program's own.
  static bool InHandler();

  // Runs an interrupt handler as the processor enters one: with interrupts disabled.
  template <typename Handler>
  void RunHandler(Handler&& handler) {
    std::lock_guard lock(mutex_);
    const Depth depth;
    handler();
  }

 private:
  struct Depth {
    Depth();
    ~Depth();
  };
  std::recursive_mutex mutex_;
};

}  // namespace pc
