// restricted_loader NAME...: narrows the DLL search as the stub does at its
// start, then loads each NAME by bare name, as a system library does on the
// stub's behalf; exit code 0 when all loaded, else the Win32 error of the
// first that did not. Built with the lookups of an older Windows, where the
// narrowing rests on what it loaded first.
#include <windows.h>

#include "platform/win32/dll_search.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return ERROR_INVALID_PARAMETER;
  ombrix::platform::win32::RestrictDllSearch();
  for (int i = 1; i < argc; ++i) {
    HMODULE module = ::LoadLibraryW(argv[i]);
    if (module == nullptr) return static_cast<int>(::GetLastError());
    ::FreeLibrary(module);
  }
  return 0;
}
