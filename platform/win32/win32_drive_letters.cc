// Drive letters and the UNC names of network drives: kernel32 and mpr.dll,
// which is loaded from the system directory.
#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/windows_api.h"

#include <winnetwk.h>

#include <vector>

namespace ombrix::platform::win32 {

namespace {

struct MprFunctions {
  static constexpr const wchar_t* kLibrary = L"mpr.dll";
  decltype(&::WNetGetUniversalNameW) GetUniversalName;
  bool BindAll(const SystemLibrary& mpr) {
    return mpr.Bind("WNetGetUniversalNameW", &GetUniversalName);
  }
};

// A device's targets: a network drive's name carries its logon session and
// share, so it may be long; the first is all the stub reads.
constexpr DWORD kDeviceTargetCapacity = 1024;

}  // namespace

std::uint32_t Win32FileSystem::QueryDosDevice(const Text& device, Text* target) {
  Text buffer(kDeviceTargetCapacity, u'\0');
  if (::QueryDosDeviceW(Wide(device), WideBuffer(buffer), kDeviceTargetCapacity) == 0) {
    return ::GetLastError();
  }
  TrimAtNull(&buffer);
  *target = std::move(buffer);
  return ERROR_SUCCESS;
}

std::uint32_t Win32FileSystem::DriveType(const Text& root) { return ::GetDriveTypeW(Wide(root)); }

std::uint32_t Win32FileSystem::UniversalName(const Text& path, Text* unc) {
  static SystemFunctions<MprFunctions> mpr;
  DWORD error = 0;
  const MprFunctions* functions = mpr.Get(&error);
  if (functions == nullptr) return error;
  // The structure's string lies in the same buffer, behind it.
  DWORD size = sizeof(UNIVERSAL_NAME_INFOW) + MAX_PATH * sizeof(wchar_t);
  std::vector<BYTE> buffer(size);
  error = functions->GetUniversalName(Wide(path), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
  if (error == ERROR_MORE_DATA) {
    buffer.resize(size);
    error =
        functions->GetUniversalName(Wide(path), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
  }
  if (error != NO_ERROR) return error;
  const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
  if (info->lpUniversalName == nullptr) return ERROR_NOT_CONNECTED;
  *unc = TextOf(info->lpUniversalName);
  return ERROR_SUCCESS;
}

}  // namespace ombrix::platform::win32
