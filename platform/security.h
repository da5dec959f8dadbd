// The process token: rights checks and the restart privilege.
#pragma once

#include <cstdint>

namespace ombrix::platform {

namespace token {
inline constexpr std::uint32_t kElevationDefault = 1;
inline constexpr std::uint32_t kElevationFull = 2;
inline constexpr std::uint32_t kElevationLimited = 3;
// Attributes of a group in a token's group list.
inline constexpr std::uint32_t kGroupMandatory = 0x1;
inline constexpr std::uint32_t kGroupEnabledByDefault = 0x2;
inline constexpr std::uint32_t kGroupEnabled = 0x4;
inline constexpr std::uint32_t kGroupOwner = 0x8;
inline constexpr std::uint32_t kGroupUseForDenyOnly = 0x10;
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
  // The attributes of the Administrators group in the other half of the
  // process token's split pair (GetTokenInformation, TokenLinkedToken), 0
  // when that token's groups do not hold it: 0 or the Win32 error
  // (ERROR_NO_SUCH_LOGON_SESSION for a token that is not split, as every
  // token is without User Account Control and a standard user's is).
  virtual std::uint32_t LinkedTokenAdministrators(std::uint32_t* attributes) = 0;
  // Enables SeShutdownPrivilege and calls ExitWindowsEx(EWX_REBOOT, 0);
  // results are not checked.
  virtual void RequestRestart() = 0;
};

}  // namespace ombrix::platform
