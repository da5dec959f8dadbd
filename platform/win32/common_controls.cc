#include "platform/win32/common_controls.h"

namespace ombrix::platform::win32 {
namespace {

// comctl32 6 asks for uxtheme.dll by name, and uxtheme is no KnownDLL: where
// the search cannot be limited to the system directory (XP, and Vista and 7
// without their 2011 update) the download folder would be searched first.
// Loaded beforehand from the system directory, it is found among the loaded
// modules instead. Held for the process, as comctl32 is.
void PreloadThemeLibrary() {
  static SystemLibrary uxtheme;
  static bool attempted = false;
  if (attempted) return;
  attempted = true;
  uxtheme.Load(L"uxtheme.dll");
}

}  // namespace

const CommonControlsFunctions* CommonControls(DWORD* error) {
  // One per process: every dialog uses the classes it registers.
  static SystemFunctions<CommonControlsFunctions, LibrarySource::kManifestDependency> functions;
  PreloadThemeLibrary();
  return functions.Get(error);
}

}  // namespace ombrix::platform::win32
