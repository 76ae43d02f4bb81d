// Spots the program waiting in a loop of reads.
#include "pc/wait_spotter.h"

#include <algorithm>

namespace pc {

std::optional<WaitFor> WaitSpotter::Waiting(PollSource next) const {
  // Period 1 is tried before period 2, giving spans of 3 and 6 reads. For example, retrace, key,
  // retrace, key, retrace, key with equal answers in each round, followed by a retrace read, waits
  // for both a retrace edge and input.
  for (int period = 1; period <= 2; ++period) {
    const int span = kRounds * period;
    if (count_ < span) continue;
    const PollRead* round = recent_.data() + count_ - span;
    if (round[0].source != next) continue;
    bool same = true;
    for (int i = period; i < span && same; ++i) same = round[i] == round[i - period];
    if (!same) continue;
    WaitFor what;
    for (int i = 0; i < period; ++i) {
      if (round[i].source == PollSource::kRetraceBit)
        what.retrace_edge = true;
      else
        what.input = true;
    }
    return what;
  }
  return std::nullopt;
}

void WaitSpotter::Read(PollRead read) {
  if (count_ == static_cast<int>(recent_.size())) {
    // The buffer holds six reads; when it is full, the oldest is dropped by rotating left.
    std::rotate(recent_.begin(), recent_.begin() + 1, recent_.end());
    --count_;
  }
  recent_[static_cast<size_t>(count_++)] = read;
}

}  // namespace pc
