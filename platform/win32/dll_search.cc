#include "platform/win32/dll_search.h"

#include "platform/win32/system_library.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

void RestrictDllSearch() {
  ::SetDllDirectoryW(L"");
  if (const auto set_default_dll_directories = SetDefaultDllDirectoriesExport()) {
    set_default_dll_directories(kLoadLibrarySearchSystem32);
  }
}

}  // namespace ombrix::platform::win32
