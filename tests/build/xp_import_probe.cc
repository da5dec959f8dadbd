// A program that imports one function Windows 2000 lacks (XP brought it), so
// the Windows 2000 import check is shown to catch such an import that the
// XP SP2 check lets through.
#include <windows.h>

int wmain() {
  SYSTEM_INFO info{};
  ::GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? 0 : 1;
}
