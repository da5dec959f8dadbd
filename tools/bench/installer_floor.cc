// The floor of the stub's start to its first Windows Installer call: only
// what its first steps oblige. It imports the stub's eight system DLLs, sets
// up the standard common controls from the system comctl32, loads msi.dll
// from the system folder and asks it one product's version, then ends.
#include "platform/win32/windows_api.h"

#include <commctrl.h>
#include <msi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/win32/system_library.h"

namespace {

using ombrix::platform::win32::SystemLibrary;

// One function of each DLL the stub imports, so the loader maps the same set.
void* volatile g_imports[] = {
    reinterpret_cast<void*>(&::RegCloseKey),     reinterpret_cast<void*>(&::GetStockObject),
    reinterpret_cast<void*>(&::CoInitializeEx),  reinterpret_cast<void*>(&::SysFreeString),
    reinterpret_cast<void*>(&::ShellExecuteExW), reinterpret_cast<void*>(&::DialogBoxParamW),
    reinterpret_cast<void*>(&std::fflush),
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  SystemLibrary comctl32;
  decltype(&::InitCommonControlsEx) init_controls = nullptr;
  if (comctl32.Load(L"comctl32.dll") != ERROR_SUCCESS ||
      !comctl32.Bind("InitCommonControlsEx", &init_controls)) {
    return 1;
  }
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
  init_controls(&controls);
  SystemLibrary msi;
  decltype(&::MsiGetProductInfoW) product_info = nullptr;
  if (msi.Load(L"msi.dll") != ERROR_SUCCESS || !msi.Bind("MsiGetProductInfoW", &product_info)) {
    return 2;
  }
  wchar_t version[64];
  DWORD size = 64;
  product_info(L"{05DDC828-EB26-4CAE-9594-FED59C1C4FBC}", L"VersionString", version, &size);
  return g_imports[0] != nullptr ? 0 : 3;
}
