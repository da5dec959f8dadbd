#include "platform/win32/common_controls.h"

namespace ombrix::platform::win32 {

const CommonControlsFunctions* CommonControls(DWORD* error) {
  // One per process: every dialog uses the classes it registers.
  static SystemFunctions<CommonControlsFunctions, LibrarySource::kManifestDependency> functions;
  return functions.Get(error);
}

}  // namespace ombrix::platform::win32
