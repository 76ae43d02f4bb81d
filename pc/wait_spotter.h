// Spots the program waiting in a loop: reading the retrace bit, the keyboard port or the mouse
// again and again and getting the same answers. The machine then sleeps until the answer can
// change, instead of spinning, so that waiting costs the host nothing.
//
// The rule: a read that would begin the fourth round of a cycle of one or two reads, whose three
// rounds so far got the same answers with no other access of the program in between, waits
// until one of the cycle's answers can change: the retrace bit at its next edge, the keyboard
// port and the mouse at the next input of the host (or, when input comes only with the frames,
// the next retrace). Three rounds, because the program's straight-line code reads the keyboard
// port twice in a row (whether a key is down, then which) and must never be kept waiting there.
// After the sleep the loop reads all of its answers again before it can be found waiting once
// more: the change that ended the sleep may show in any of them.
// Sleeping so never changes what the program sees, nor when: a loop that has read the same
// answers three times reads them again until something changes, and the sleep ends at the first
// moment anything can.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace pc {

enum class PollSource : uint8_t { kRetraceBit, kKeyboardPort, kMouse };

struct PollRead {
  PollSource source;
  uint64_t answer;
  bool operator==(const PollRead&) const = default;
};

// What a wait loop waits for: the sleep ends at the first of these.
struct WaitFor {
  bool retrace_edge = false;  // the retrace bit changes
  bool input = false;         // a key or the mouse
  bool operator==(const WaitFor&) const = default;
};

class WaitSpotter {
 public:
  static constexpr int kRounds = 3;

  // The program is about to read `next`: what it waits for when the read begins the fourth
  // round of a loop, nothing otherwise.
  std::optional<WaitFor> Waiting(PollSource next) const;
  // Whether the latest access of the program was a read of `next` too.
  bool Repeats(PollSource next) const { return count_ > 0 && recent_[static_cast<size_t>(count_ - 1)].source == next; }
  // A read of the program, with the answer it got.
  void Read(PollRead read);
  // Any other access of the program: it is not in a loop of reads.
  void Other() { count_ = 0; }
  // The machine slept for a loop that Waiting found.
  void Slept() { count_ = 0; }

 private:
  // The most recent reads since the last other access, oldest first.
  std::array<PollRead, 2 * kRounds> recent_{};
  int count_ = 0;
};

}  // namespace pc
