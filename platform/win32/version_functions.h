// The version.dll functions that read a file's version resource, bound at run
// time from the system directory (version.dll is not a KnownDLL).
#pragma once

#include "platform/win32/windows_api.h"

#include "platform/win32/system_library.h"

namespace ombrix::platform::win32 {

struct VersionFunctions {
  static constexpr const wchar_t* kLibrary = L"version.dll";

  decltype(&::GetFileVersionInfoSizeW) GetFileVersionInfoSize;
  decltype(&::GetFileVersionInfoW) GetFileVersionInfo;
  decltype(&::VerQueryValueW) VerQueryValue;

  bool BindAll(const SystemLibrary& version) {
    return version.Bind("GetFileVersionInfoSizeW", &GetFileVersionInfoSize) &&
           version.Bind("GetFileVersionInfoW", &GetFileVersionInfo) &&
           version.Bind("VerQueryValueW", &VerQueryValue);
  }
};

}  // namespace ombrix::platform::win32
