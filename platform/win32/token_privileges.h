// Privileges of the process token, enabled for a scope.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/win32/scoped_handle.h"

namespace ombrix::platform::win32 {

// Enables the named privileges while it lives and turns off again those it
// turned on. A privilege the token does not hold stays absent: the calls
// that need it then fail as they would without this.
class ScopedPrivileges {
 public:
  explicit ScopedPrivileges(std::initializer_list<const wchar_t*> names);
  ScopedPrivileges(const ScopedPrivileges&) = delete;
  ScopedPrivileges& operator=(const ScopedPrivileges&) = delete;
  ~ScopedPrivileges();

 private:
  ScopedHandle token_;
  // TOKEN_PRIVILEGES as they were before, for the ones that changed.
  std::vector<BYTE> previous_;
};

}  // namespace ombrix::platform::win32
