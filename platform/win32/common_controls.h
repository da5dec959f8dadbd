// The comctl32.dll functions the stub calls, bound at run time: version 6
// through the application manifest's dependency, else the system
// directory's copy. comctl32 is not a KnownDLL: imported, the loader would
// take a comctl32.dll planted in the download folder before wWinMain runs.
#pragma once

#include "platform/win32/windows_api.h"

#include <commctrl.h>

#include "platform/win32/system_library.h"

namespace ombrix::platform::win32 {

struct CommonControlsFunctions {
  static constexpr const wchar_t* kLibrary = L"comctl32.dll";

  decltype(&::InitCommonControlsEx) InitCommonControlsEx;
  decltype(&::ImageList_Create) ImageListCreate;
  decltype(&::ImageList_Add) ImageListAdd;
  decltype(&::ImageList_Destroy) ImageListDestroy;

  bool BindAll(const SystemLibrary& comctl32) {
    return comctl32.Bind("InitCommonControlsEx", &InitCommonControlsEx) &&
           comctl32.Bind("ImageList_Create", &ImageListCreate) &&
           comctl32.Bind("ImageList_Add", &ImageListAdd) &&
           comctl32.Bind("ImageList_Destroy", &ImageListDestroy);
  }
};

// The process's one table, loaded on first use; null with the Win32 error
// when the library or one of its functions is missing.
const CommonControlsFunctions* CommonControls(DWORD* error);

}  // namespace ombrix::platform::win32
