// plant_loader NAME: loads NAME by bare name (the search a planted DLL
// exploits); exit code 0 when it loaded, else the Win32 error.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return ERROR_INVALID_PARAMETER;
  HMODULE module = ::LoadLibraryW(argv[1]);
  if (module == nullptr) return static_cast<int>(::GetLastError());
  ::FreeLibrary(module);
  return 0;
}
