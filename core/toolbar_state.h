// What the stub knows about the partner toolbar offer during one run.
#pragma once

#include <cstdint>

namespace ombrix {

struct ToolbarState {
  // 0 no offer (extraction failed), 1 first variant, 2 second variant,
  // 3 undecided, 4 no offer; other values offer the second variant.
  std::int32_t ToolbarMode = 3;
  // 4 already present, 3 "KEZ_Install_homepage", 2 "KEZ_Install_nohomepage",
  // 1 "KEZ_only_homepage".
  std::uint32_t ToolbarOutcome = 0;
  // Code of the last package dialog named in the installer log.
  std::uint32_t LastInstallerDialog = 0;
};

}  // namespace ombrix
