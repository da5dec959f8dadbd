#include "platform/win32/system_library.h"

#include <string>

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
  std::wstring path(MAX_PATH, L'\0');
  const UINT length = ::GetSystemDirectoryW(&path[0], MAX_PATH);
  if (length == 0) return ::GetLastError();
  if (length >= MAX_PATH) return ERROR_BUFFER_OVERFLOW;
  path.resize(length);
  path += L'\\';
  path += name;
  module_.Reset(::LoadLibraryExW(path.c_str(), nullptr, DependencySearchFlags()));
  return module_.IsValid() ? ERROR_SUCCESS : ::GetLastError();
}

}  // namespace ombrix::platform::win32
