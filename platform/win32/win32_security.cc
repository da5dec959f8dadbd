#include "platform/win32/win32_security.h"

#include <vector>

#include "platform/win32/administrators_sid.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

namespace {

// TOKEN_INFORMATION_CLASS values of Vista and later.
constexpr int kTokenElevationType = 18;
constexpr int kTokenLinkedToken = 19;

// The attributes of the Administrators group in the token's groups, 0 when
// they do not hold it: 0 or the Win32 error.
DWORD AdministratorsAttributesIn(HANDLE token, DWORD* attributes) {
  *attributes = 0;
  const ScopedSid administrators = AdministratorsSid();
  if (!administrators.IsValid()) return ::GetLastError();
  DWORD size = 0;
  ::GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  if (size == 0) return ::GetLastError();
  std::vector<BYTE> buffer(size);
  if (!::GetTokenInformation(token, TokenGroups, buffer.data(), size, &size)) {
    return ::GetLastError();
  }
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    const SID_AND_ATTRIBUTES& group = groups->Groups[i];
    if (::IsValidSid(group.Sid) && ::IsValidSid(administrators.get()) &&
        ::EqualSid(group.Sid, administrators.get())) {
      *attributes = group.Attributes;
      return ERROR_SUCCESS;
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace

bool Win32Security::IsAdministratorEnabled() {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) return false;
  ScopedHandle token(raw_token);
  DWORD attributes = 0;
  return AdministratorsAttributesIn(token.get(), &attributes) == ERROR_SUCCESS &&
         (attributes & SE_GROUP_ENABLED) != 0;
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

// An unelevated process gets the linked token at identification level:
// enough to read its groups.
std::uint32_t Win32Security::LinkedTokenAdministrators(std::uint32_t* attributes) {
  *attributes = 0;
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token)) {
    return ::GetLastError();
  }
  const ScopedHandle token(raw_token);
  HANDLE linked_raw = nullptr;
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), static_cast<TOKEN_INFORMATION_CLASS>(kTokenLinkedToken),
                             &linked_raw, sizeof(linked_raw), &size)) {
    return ::GetLastError();
  }
  const ScopedHandle linked(linked_raw);
  DWORD found = 0;
  const DWORD error = AdministratorsAttributesIn(linked.get(), &found);
  *attributes = found;
  return error;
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
