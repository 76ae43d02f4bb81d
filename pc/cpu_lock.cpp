// The processor's interrupt flag.
#include "pc/cpu_lock.h"

namespace pc {

namespace {
thread_local int t_disabled_depth = 0;
thread_local int t_handler_depth = 0;
}  // namespace

uint32_t CpuLock::Disable() {
  mutex_.lock();
  // Only the outermost disable on this thread reports 1, that interrupts were enabled.
  return t_disabled_depth++ == 0 ? 1u : 0u;
}

void CpuLock::Restore(uint32_t) {
  // The saved value is not consulted: each Restore undoes one Disable, so calls must pair.
  --t_disabled_depth;
  mutex_.unlock();
}

bool CpuLock::EnabledHere() { return t_disabled_depth == 0; }

bool CpuLock::InHandler() { return t_handler_depth > 0; }

CpuLock::Depth::Depth() {
  // A running handler counts as one disable level, so EnabledHere is false inside it.
  ++t_disabled_depth;
  ++t_handler_depth;
}

CpuLock::Depth::~Depth() {
  --t_handler_depth;
  --t_disabled_depth;
}

}  // namespace pc
