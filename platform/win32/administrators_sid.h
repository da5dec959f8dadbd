// The SID of the local Administrators group (S-1-5-32-544).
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

// Null with the last error set when it cannot be made.
inline ScopedSid AdministratorsSid() {
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  if (!::AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sid)) {
    return ScopedSid();
  }
  return ScopedSid(sid);
}

}  // namespace ombrix::platform::win32
