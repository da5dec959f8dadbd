#include "platform/win32/win32_sessions.h"

#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

#include <wtsapi32.h>

namespace ombrix::platform::win32 {

namespace {

struct WtsFunctions {
  static constexpr const wchar_t* kLibrary = L"wtsapi32.dll";
  decltype(&::WTSQuerySessionInformationW) QuerySessionInformation;
  decltype(&::WTSFreeMemory) FreeMemory;
  bool BindAll(const SystemLibrary& wts) {
    return wts.Bind("WTSQuerySessionInformationW", &QuerySessionInformation) &&
           wts.Bind("WTSFreeMemory", &FreeMemory);
  }
};

}  // namespace

bool Win32Sessions::QueryCurrentSession(std::uint32_t info_class, Text* value) {
  static SystemFunctions<WtsFunctions> wts;
  DWORD error = 0;
  const WtsFunctions* functions = wts.Get(&error);
  if (functions == nullptr) return false;
  LPWSTR buffer = nullptr;
  DWORD bytes = 0;
  if (!functions->QuerySessionInformation(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION,
                                          static_cast<WTS_INFO_CLASS>(info_class), &buffer,
                                          &bytes)) {
    return false;
  }
  // The buffer is the system's; its length in bytes bounds the text.
  *value = buffer != nullptr ? TextOf(buffer, bytes / sizeof(wchar_t)) : Text();
  TrimAtNull(value);
  if (buffer != nullptr) functions->FreeMemory(buffer);
  return true;
}

// The station handle is the process's own and is not closed.
bool Win32Sessions::ProcessWindowStationFlags(std::uint32_t* flags) {
  HWINSTA station = ::GetProcessWindowStation();
  if (station == nullptr) return false;
  USEROBJECTFLAGS station_flags = {};
  if (!::GetUserObjectInformationW(station, UOI_FLAGS, &station_flags, sizeof(station_flags),
                                   nullptr)) {
    return false;
  }
  *flags = station_flags.dwFlags;
  return true;
}

}  // namespace ombrix::platform::win32
