#include "core/exit_codes.h"

#include <gtest/gtest.h>

#include "core/failure.h"

namespace ombrix {
namespace {

// The numbers distributors' and administrators' scripts rely on, as
// docs/exit-codes.md lists them: a change here breaks those scripts.
TEST(ExitCodesTest, TheNumbersScriptsRelyOn) {
  EXPECT_EQ(exit_code::kDone, 0u);
  EXPECT_EQ(exit_code::kAlreadyRunning, 183u);
  EXPECT_EQ(exit_code::kMutexFailed, 65535u);
  EXPECT_EQ(exit_code::kRemovalCancelled, 1602u);
  EXPECT_EQ(exit_code::kRemovalFailed, 1603u);
  EXPECT_EQ(exit_code::kRemovalSuspended, 1604u);
  EXPECT_EQ(exit_code::Fatal(kEFail), 16389u);
  EXPECT_EQ(exit_code::Fatal(-1), 65535u);
  EXPECT_EQ(exit_code::Fatal(FoldWin32Error(5)), 5u);
  EXPECT_EQ(exit_code::Fatal(FoldWin32Error(1603)), 1603u);
}

}  // namespace
}  // namespace ombrix
