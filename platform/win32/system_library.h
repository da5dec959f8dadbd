// DLLs that are not KnownDLLs on every Windows are never imported: a static
// import or a bare LoadLibrary name would let a DLL planted beside the
// download stand in for them, and some of their functions are missing on
// older systems. They are loaded from the system directory by full path (or,
// for an assembly of the application manifest, through its redirection), on
// first use, and their functions bound into a table.
#pragma once

#include "platform/win32/windows_api.h"

#include "platform/win32/later_exports.h"
#include "platform/win32/scoped_handle.h"

namespace ombrix::platform::win32 {

// Where a library is taken from.
enum class LibrarySource {
  kSystemDirectory,
  // The file of a side-by-side assembly the application manifest depends on
  // (comctl32 6); the system directory's copy when no manifest redirects it.
  kManifestDependency,
};

class SystemLibrary {
 public:
  // Loads `name` from `source`: 0 or the Win32 error.
  DWORD Load(const wchar_t* name, LibrarySource source = LibrarySource::kSystemDirectory);

  // Binds one export; false when the library lacks it.
  template <typename Function>
  bool Bind(const char* name, Function* function) const {
    // Through void (*)(): GetProcAddress's own type says nothing about the export.
    *function = reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module_.get(), name)));
    return *function != nullptr;
  }

 private:
  ScopedLibrary module_;
};

// A function table of one system DLL, loaded once. `Functions` names its DLL
// in `kLibrary` and binds every member in `bool BindAll(const SystemLibrary&)`.
template <typename Functions, LibrarySource kSource = LibrarySource::kSystemDirectory>
class SystemFunctions {
 public:
  // The bound table, or null with the Win32 error of the failed load or bind.
  const Functions* Get(DWORD* error) {
    if (!attempted_) {
      attempted_ = true;
      error_ = library_.Load(Functions::kLibrary, kSource);
      if (error_ == ERROR_SUCCESS && !functions_.BindAll(library_)) error_ = ERROR_PROC_NOT_FOUND;
    }
    *error = error_;
    return error_ == ERROR_SUCCESS ? &functions_ : nullptr;
  }

 private:
  SystemLibrary library_;
  Functions functions_{};
  bool attempted_ = false;
  DWORD error_ = ERROR_SUCCESS;
};

// SetDefaultDllDirectories, and with it the LOAD_LIBRARY_SEARCH flags, came
// with Windows 8 and a 2011 update of Vista and 7; null where it is missing.
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
inline constexpr DWORD kLoadLibrarySearchDllLoadDir = 0x00000100;
inline constexpr DWORD kLoadLibrarySearchSystem32 = 0x00000800;
SetDefaultDllDirectoriesFunction SetDefaultDllDirectoriesExport();

// Loads the DLL at the full `path` so that its own imports are searched for
// beside it and in the system directory before anywhere else, and never in
// the executable's folder first: null with the last error on failure.
HMODULE LoadWithImportsBeside(const wchar_t* path);

// The system directory's copy of `name`, loaded as LoadWithImportsBeside
// does: null with the last error on failure.
HMODULE LoadFromSystemDirectory(const wchar_t* name);

}  // namespace ombrix::platform::win32
