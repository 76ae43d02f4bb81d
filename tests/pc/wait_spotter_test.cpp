// The rule that finds the program waiting in a loop of reads.
#include "pc/wait_spotter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using pc::PollSource;
using pc::WaitFor;

// One-letter names for the three polled sources keep each case of the table on one line.
constexpr PollSource R = PollSource::kRetraceBit;
constexpr PollSource K = PollSource::kKeyboardPort;
constexpr PollSource M = PollSource::kMouse;

// A step is a read with its answer, or (answer -1) another access of the program.
struct Step {
  PollSource source;
  int answer;
};
// The source of kOther is never looked at: an answer below zero sends the step to Other() instead
// of Read().
constexpr Step kOther{R, -1};

// In expected, the first flag of WaitFor is set when the loop reads the retrace bit and the second
// when it reads the keyboard or the mouse, as the cases below show; std::nullopt means the next
// read does not wait.
struct Case {
  const char* what;
  std::vector<Step> before;
  PollSource next;
  std::optional<WaitFor> expected;
};

// A round is the loop's reads in their order, one source or several; only three rounds with equal
// answers followed by the loop's first source make a wait, so two rounds, a changed answer, an
// Other() or the wrong next source all give std::nullopt.
const Case kCases[] = {
    {"a key read three times, then a fourth", {{K, 0x9C}, {K, 0x9C}, {K, 0x9C}}, K, WaitFor{false, true}},
    {"a key test and the read after it are not a loop", {{K, 0x48}, {K, 0x48}}, K, std::nullopt},
    {"a new answer starts the count again", {{K, 0x01}, {K, 0x01}, {K, 0x81}}, K, std::nullopt},
    {"another access in between", {{K, 1}, {K, 1}, kOther, {K, 1}}, K, std::nullopt},
    {"the retrace bit, three times the same", {{R, 9}, {R, 9}, {R, 9}}, R, WaitFor{true, false}},
    {"the mouse and a key test, three rounds",
     {{M, 5}, {K, 0x9C}, {M, 5}, {K, 0x9C}, {M, 5}, {K, 0x9C}},
     M,
     WaitFor{false, true}},
    {"the same loop, two rounds", {{M, 5}, {K, 0x9C}, {M, 5}, {K, 0x9C}}, M, std::nullopt},
    {"the same loop, where the mouse moved",
     {{M, 5}, {K, 0x9C}, {M, 5}, {K, 0x9C}, {M, 6}, {K, 0x9C}},
     M,
     std::nullopt},
    {"a read that does not begin the next round",
     {{M, 5}, {K, 0x9C}, {M, 5}, {K, 0x9C}, {M, 5}, {K, 0x9C}},
     K,
     std::nullopt},
    {"a loop of the retrace bit and a key test",
     {{R, 0}, {K, 1}, {R, 0}, {K, 1}, {R, 0}, {K, 1}},
     R,
     WaitFor{true, true}},
    {"a held button read again and again", {{M, 7}, {M, 7}, {M, 7}}, M, WaitFor{false, true}},
};

TEST(WaitSpotter, FindsALoopOnlyAfterThreeRoundsOfTheSameAnswers) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    pc::WaitSpotter spotter;
    for (const Step& s : c.before) {
      if (s.answer < 0)
        spotter.Other();
      else
        spotter.Read({s.source, static_cast<uint64_t>(s.answer)});
    }
    // Waiting is asked about the read to come; no read of next is made.
    EXPECT_EQ(spotter.Waiting(c.next), c.expected);
  }
}

// After a sleep the loop reads each answer again: the change may be in any of them.
TEST(WaitSpotter, AfterASleepTheLoopReadsAllItsAnswersAgainFirst) {
  pc::WaitSpotter spotter;
  for (int round = 0; round < 3; ++round) {
    spotter.Read({M, 5});
    spotter.Read({K, 0x9C});
  }
  ASSERT_TRUE(spotter.Waiting(M));
  // Slept drops the rounds seen so far, so one new round of M and K is not enough for either
  // source to wait again.
  spotter.Slept();
  spotter.Read({M, 5});
  EXPECT_FALSE(spotter.Waiting(K));
  spotter.Read({K, 0x9C});
  EXPECT_FALSE(spotter.Waiting(M));
}

}  // namespace
