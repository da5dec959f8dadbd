#include "platform/win32/system_library.h"

#include <cwchar>

namespace ombrix::platform::win32 {
namespace {

// How the library's own imports are found. Where the system knows the
// LOAD_LIBRARY_SEARCH flags, only in the system directory; before that, the
// altered search path starts at the library's folder (the system directory)
// instead of the executable's.
DWORD DependencySearchFlags() {
  return SetDefaultDllDirectoriesExport() != nullptr ? kLoadLibrarySearchSystem32
                                                     : LOAD_WITH_ALTERED_SEARCH_PATH;
}

}  // namespace

SetDefaultDllDirectoriesFunction SetDefaultDllDirectoriesExport() {
  return Kernel32Export<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories");
}

DWORD SystemLibrary::Load(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0) return ::GetLastError();
  const std::size_t name_length = std::wcslen(name);
  if (length + 1 + name_length >= MAX_PATH) return ERROR_BUFFER_OVERFLOW;
  path[length] = L'\\';
  std::wmemcpy(path + length + 1, name, name_length + 1);
  module_.Reset(::LoadLibraryExW(path, nullptr, DependencySearchFlags()));
  return module_.IsValid() ? ERROR_SUCCESS : ::GetLastError();
}

}  // namespace ombrix::platform::win32
