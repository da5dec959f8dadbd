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

// True when the active activation context (the application manifest's)
// maps `name` to a file of one of its assemblies.
bool RedirectedByManifest(const wchar_t* name) {
  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof data;
  return ::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name,
                                    &data) != FALSE;
}

}  // namespace

SetDefaultDllDirectoriesFunction SetDefaultDllDirectoriesExport() {
  return Kernel32Export<SetDefaultDllDirectoriesFunction>("SetDefaultDllDirectories");
}

DWORD SystemLibrary::Load(const wchar_t* name, LibrarySource source) {
  // A full path is never redirected to an assembly: it would load the system
  // directory's older copy. A bare name the activation context redirects is
  // resolved to the assembly's file in the side-by-side store before any
  // folder is searched. Unredirected, a bare name would be searched for, and
  // where SetDefaultDllDirectories is missing the download folder comes
  // first: so the bare name is used only when the manifest redirects it, and
  // a DLL planted beside the executable is never a candidate either way.
  if (source == LibrarySource::kManifestDependency && RedirectedByManifest(name)) {
    module_.Reset(::LoadLibraryW(name));
    return module_.IsValid() ? ERROR_SUCCESS : ::GetLastError();
  }
  return LoadFromSystemDirectory(name);
}

DWORD SystemLibrary::LoadFromSystemDirectory(const wchar_t* name) {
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
