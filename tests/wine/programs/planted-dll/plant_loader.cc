// plant_loader NAME...: loads each NAME by bare name (the search a planted
// DLL exploits); exit code 0 when all loaded, else the Win32 error of the
// first that did not.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return ERROR_INVALID_PARAMETER;
  for (int i = 1; i < argc; ++i) {
    HMODULE module = ::LoadLibraryW(argv[i]);
    if (module == nullptr) return static_cast<int>(::GetLastError());
    ::FreeLibrary(module);
  }
  return 0;
}
