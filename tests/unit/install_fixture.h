// A run of the stub on the fake platform, for the installation tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "stub_test_support.h"

namespace ombrix {

class InstallTest : public testing::Test {
 protected:
  test::FakeRun run;
  fake::FakePlatform& fake = run.fake;
  Context& ctx = run.ctx;

  // The exit code when `body` ends the process, nullopt when it returns.
  std::optional<std::uint32_t> ExitCodeOf(const std::function<void()>& body) {
    return run.ExitOf(body);
  }
};

}  // namespace ombrix
