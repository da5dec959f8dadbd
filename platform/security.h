// The process token: rights checks and the restart privilege.
#pragma once

#include <cstdint>

namespace ombrix::platform {

namespace token {
inline constexpr std::uint32_t kElevationDefault = 1;
inline constexpr std::uint32_t kElevationFull = 2;
inline constexpr std::uint32_t kElevationLimited = 3;
}  // namespace token

class Security {
 public:
  virtual ~Security() = default;
  // True when the process token's groups hold the local Administrators group
  // (S-1-5-32-544) enabled; false on any failure on the way.
  virtual bool IsAdministratorEnabled() = 0;
  // TokenElevationType of the process token (1 default, 2 full, 3 limited);
  // 0 when the token cannot be opened or read.
  virtual std::uint32_t TokenElevationKind() = 0;
  // Enables SeShutdownPrivilege and calls ExitWindowsEx(EWX_REBOOT, 0);
  // results are not checked.
  virtual void RequestRestart() = 0;
};

}  // namespace ombrix::platform
