// The machine's clock and its polling rules.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include "viewer/display.h"

namespace {

TEST(MachineClock, RetraceWaitReturnsAtTheStartOfTheNextRetrace) {
  pc::Machine m(pc::MachineConfig{});
  m.Run([&] {
    vx::WaitVerticalRetrace();
    EXPECT_EQ(m.now(), pc::kRetraceUnits);
    EXPECT_TRUE(m.RetraceActive());
    // Called inside a retrace, the wait goes on to the next one.
    vx::WaitVerticalRetrace();
    EXPECT_EQ(m.now(), 2 * pc::kRetraceUnits);
    EXPECT_EQ(m.frame(), 2u);
  });
}

}  // namespace
