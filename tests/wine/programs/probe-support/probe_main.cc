#include "tests/wine/programs/probe-support/probe_main.h"

#include "platform/win32/dll_search.h"
#include "platform/win32/error_mode.h"

int wmain(int argc, wchar_t** argv) {
  ombrix::platform::win32::FailWithoutSystemBoxes();
  ombrix::platform::win32::RestrictDllSearch();
  ombrix::platform::win32::Win32Platform win32;
  return ombrix::probe::Run(win32, argc, argv);
}
