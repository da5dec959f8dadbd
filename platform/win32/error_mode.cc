#include "platform/win32/error_mode.h"

#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

void FailWithoutSystemBoxes() {
  // SetErrorMode replaces the whole mode: keep what the parent handed on.
  const UINT inherited = ::SetErrorMode(0);
  ::SetErrorMode(inherited | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace ombrix::platform::win32
