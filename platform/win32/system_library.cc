#include "platform/win32/system_library.h"

#include <string>

namespace ombrix::platform::win32 {

DWORD SystemLibrary::Load(const wchar_t* name) {
  std::wstring path(MAX_PATH, L'\0');
  const UINT length = ::GetSystemDirectoryW(&path[0], MAX_PATH);
  if (length == 0) return ::GetLastError();
  if (length >= MAX_PATH) return ERROR_BUFFER_OVERFLOW;
  path.resize(length);
  path += L'\\';
  path += name;
  // The altered search path resolves the library's own imports from its
  // folder (the system directory) rather than from the executable's.
  module_.Reset(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  return module_.IsValid() ? ERROR_SUCCESS : ::GetLastError();
}

}  // namespace ombrix::platform::win32
