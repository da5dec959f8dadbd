// The process-wide values of the removal and system preparation.
#pragma once

#include <cstdint>

#include "platform/shell.h"

namespace ombrix {

struct PrepareState {
  // The desktop user's primary token, taken from the running shell before a
  // removal and closed by the next shell check.
  platform::KernelObject DesktopToken;
  // 0: the system qualifies; 1: unsupported Windows; 2: Windows XP before
  // Service Pack 2.
  std::uint32_t OsRequirementFailure = 0;
};

}  // namespace ombrix
