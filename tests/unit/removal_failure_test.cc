#include "prepare/removal_failure.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

// Success returns; the installer's cancel, failure and suspend become the
// exit code without a message; anything else warns and ends with 0.
TEST(RemovalFailureTest, EndsByTheInstallerResult) {
  struct Case {
    std::uint32_t result;
    std::optional<std::uint32_t> exit_code;
    bool warning;
  } cases[] = {
      {0, std::nullopt, false},
      {1641, std::nullopt, false},
      {3010, std::nullopt, false},
      {1602, exit_code::kRemovalCancelled, false},
      {1603, exit_code::kRemovalFailed, false},
      {1604, exit_code::kRemovalSuspended, false},
      {1605, exit_code::kDone, true},
      {1618, exit_code::kDone, true},
      {87, exit_code::kDone, true},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    EXPECT_EQ(run.ExitOf([&] { EndOnRemovalFailure(run.ctx, c.result); }), c.exit_code) << c.result;
    ASSERT_EQ(run.fake.ui.boxes.size(), c.warning ? 1u : 0u) << c.result;
    if (c.warning) {
      const auto& box = run.fake.ui.boxes[0];
      EXPECT_EQ(box.owner, 0u);
      EXPECT_EQ(box.text, run.fake.system.messages.at(c.result));
      EXPECT_EQ(box.caption, u"Ombrix Kelvane");
      EXPECT_EQ(box.flags, 0x30u);
    }
  }
}

}  // namespace
}  // namespace ombrix
