// The SIDs of the local Administrators group (S-1-5-32-544) and of the
// local system account.
#pragma once

#include "platform/win32/scoped_handle.h"

namespace ombrix::platform::win32 {

struct SidTraits {
  using Handle = PSID;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::FreeSid(h); }
};
using ScopedSid = Scoped<SidTraits>;

// An NT-authority SID of one or two sub-authorities; null with the last
// error set when it cannot be made.
inline ScopedSid NtAuthoritySid(BYTE count, DWORD first, DWORD second = 0) {
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  if (!::AllocateAndInitializeSid(&nt_authority, count, first, second, 0, 0, 0, 0, 0, 0, &sid)) {
    return ScopedSid();
  }
  return ScopedSid(sid);
}

inline ScopedSid AdministratorsSid() {
  return NtAuthoritySid(2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
}

// S-1-5-18.
inline ScopedSid LocalSystemSid() { return NtAuthoritySid(1, SECURITY_LOCAL_SYSTEM_RID); }

// Whether `sid` is the SID `expected`, which may be null (then false). Stands
// in for IsWellKnownSid, which Windows 2000 lacks.
inline bool IsSid(PSID sid, const ScopedSid& expected) {
  return expected.IsValid() && ::IsValidSid(sid) && ::EqualSid(sid, expected.get());
}

}  // namespace ombrix::platform::win32
