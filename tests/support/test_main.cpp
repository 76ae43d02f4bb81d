// The test programs' entry point. Every test starts with the program as it is loaded: the
// tests share one process, the program's state is program-wide, and the order of the tests
// is theirs to shuffle.
#include <gtest/gtest.h>

#include "shell/program_state.h"

namespace {

class ProgramAsLoaded : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { vx::ResetProgramState(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ProgramAsLoaded);
  return RUN_ALL_TESTS();
}
