// The msi.dll functions the stub calls, bound at run time from the system
// directory (msi.dll is not a KnownDLL).
#pragma once

#include "platform/win32/windows_api.h"

#include <msi.h>
#include <msiquery.h>

#include "platform/win32/system_library.h"

namespace ombrix::platform::win32 {

struct MsiFunctions {
  static constexpr const wchar_t* kLibrary = L"msi.dll";

  decltype(&::MsiSetInternalUI) SetInternalUI;
  decltype(&::MsiEnableLogW) EnableLog;
  decltype(&::MsiInstallProductW) InstallProduct;
  decltype(&::MsiQueryProductStateW) QueryProductState;
  decltype(&::MsiConfigureProductW) ConfigureProduct;
  decltype(&::MsiGetProductInfoW) GetProductInfo;
  decltype(&::MsiOpenDatabaseW) OpenDatabase;
  decltype(&::MsiDatabaseOpenViewW) DatabaseOpenView;
  decltype(&::MsiViewExecute) ViewExecute;
  decltype(&::MsiViewFetch) ViewFetch;
  decltype(&::MsiRecordGetStringW) RecordGetString;
  decltype(&::MsiCloseHandle) CloseHandle;

  bool BindAll(const SystemLibrary& msi);
};

}  // namespace ombrix::platform::win32
