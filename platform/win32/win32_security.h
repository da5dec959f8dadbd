// The process token through advapi32 and user32.
#pragma once

#include "platform/security.h"

namespace ombrix::platform::win32 {

class Win32Security final : public Security {
 public:
  bool IsAdministratorEnabled() override;
  std::uint32_t TokenElevationKind() override;
  std::uint32_t LinkedTokenAdministrators(std::uint32_t* attributes) override;
  void RequestRestart() override;
};

}  // namespace ombrix::platform::win32
