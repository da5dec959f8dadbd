#include "platform/win32/win32_security.h"

#include <vector>

#include "platform/win32/administrators_sid.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

namespace {

// TOKEN_INFORMATION_CLASS value of TokenElevationType (Vista and later).
constexpr int kTokenElevationType = 18;

}  // namespace

bool Win32Security::IsAdministratorEnabled() {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) return false;
  ScopedHandle token(raw_token);
  const ScopedSid administrators = AdministratorsSid();
  if (!administrators.IsValid()) return false;
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<BYTE> buffer(size);
  if (!::GetTokenInformation(token.get(), TokenGroups, buffer.data(), size, &size)) return false;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    const SID_AND_ATTRIBUTES& group = groups->Groups[i];
    if (::IsValidSid(group.Sid) && ::IsValidSid(administrators.get()) &&
        ::EqualSid(group.Sid, administrators.get()) && (group.Attributes & SE_GROUP_ENABLED)) {
      return true;
    }
  }
  return false;
}

std::uint32_t Win32Security::TokenElevationKind() {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY | TOKEN_QUERY_SOURCE, &raw_token)) {
    return 0;
  }
  ScopedHandle token(raw_token);
  DWORD kind = 0;
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), static_cast<TOKEN_INFORMATION_CLASS>(kTokenElevationType),
                             &kind, sizeof(kind), &size)) {
    return 0;
  }
  return kind;
}

// The process ends right after, so the privilege stays enabled and its
// previous state is not kept. Without the token no restart is asked for:
// it would only fail for want of the privilege.
void Win32Security::RequestRestart() {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                          &raw_token)) {
    return;
  }
  const ScopedHandle token(raw_token);
  TOKEN_PRIVILEGES shutdown{};
  shutdown.PrivilegeCount = 1;
  shutdown.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  ::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdown.Privileges[0].Luid);
  ::AdjustTokenPrivileges(token.get(), FALSE, &shutdown, 0, nullptr, nullptr);
  ::ExitWindowsEx(EWX_REBOOT, 0);
}

}  // namespace ombrix::platform::win32
