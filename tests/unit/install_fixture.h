// A run of the stub on the fake platform, for the installation tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/fake/fake_platform.h"
#include "stub/context.h"

namespace ombrix {

class InstallTest : public ::testing::Test {
 protected:
  fake::FakePlatform fake;
  Context ctx{fake.platform()};

  // The exit code when `body` ends the process, nullopt when it returns.
  static std::optional<std::uint32_t> ExitCodeOf(const std::function<void()>& body) {
    try {
      body();
    } catch (const fake::ProcessExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }
};

}  // namespace ombrix
