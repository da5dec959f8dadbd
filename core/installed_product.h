// What the installed-version check found.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix {

// What to do about an installed copy.
enum ConfigureAction : std::int32_t {
  kActionUndecided = 0,
  kActionNotInstalled = 1,
  kActionOlderSameGeneration = 2,
  kActionEarlierGeneration = 3,
  kActionNewerInstalled = 5,
  kActionSameVersion = 7,
};

// The product generations by major version.
inline constexpr std::uint32_t kMajor2010 = 9;
inline constexpr std::uint32_t kMajor2011 = 10;

struct InstalledProduct {
  std::int32_t Action = kActionUndecided;
  // kMajor2010, kMajor2011, this one's or another.
  std::uint32_t InstalledMajorVersion = 0;
  // The product's own code unless the copy was found under another one.
  Text InstalledProductCode;
};

}  // namespace ombrix
