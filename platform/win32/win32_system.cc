#include "platform/win32/win32_system.h"

#include <objbase.h>

#include <cstring>
#include <vector>

#include "platform/win32/later_exports.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_com.h"

namespace ombrix::platform::win32 {
namespace {

// kernel32 exports that older systems lack, declared here because the
// headers hide them at this API level.
using GetProductInfoFunction = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);
using GetUserGeoIdFunction = GEOID(WINAPI*)(GEOCLASS);
using GetGeoInfoFunction = int(WINAPI*)(GEOID, GEOTYPE, LPWSTR, int, LANGID);

// 100-nanosecond intervals from 1601 to 1970.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000;

void CopyBasic(const OSVERSIONINFOW& info, OsVersion* version) {
  version->major = info.dwMajorVersion;
  version->minor = info.dwMinorVersion;
  version->build = info.dwBuildNumber;
  version->platform_id = info.dwPlatformId;
  version->service_pack = TextOf(info.szCSDVersion);
}

}  // namespace

bool Win32System::GetVersionEx(OsVersion* version) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return false;
  CopyBasic(reinterpret_cast<const OSVERSIONINFOW&>(info), version);
  version->service_pack_major = info.wServicePackMajor;
  version->service_pack_minor = info.wServicePackMinor;
  version->suite_mask = info.wSuiteMask;
  version->product_type = info.wProductType;
  return true;
}

bool Win32System::GetVersionExBasic(OsVersion* version) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!::GetVersionExW(&info)) return false;
  CopyBasic(info, version);
  return true;
}

std::uint32_t Win32System::GetVersion() { return ::GetVersion(); }

// Before XP no 32-bit program ran on a 64-bit Windows, so the process's own
// view is the native one there.
std::uint16_t Win32System::NativeProcessorArchitecture() {
  SYSTEM_INFO info{};
  if (const auto get_native_system_info =
          Kernel32Export<decltype(&::GetNativeSystemInfo)>("GetNativeSystemInfo")) {
    get_native_system_info(&info);
  } else {
    ::GetSystemInfo(&info);
  }
  return info.wProcessorArchitecture;
}

int Win32System::GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

std::optional<std::uint32_t> Win32System::GetProductInfo(std::uint32_t major, std::uint32_t minor,
                                                         std::uint32_t sp_major,
                                                         std::uint32_t sp_minor) {
  const auto get_product_info = Kernel32Export<GetProductInfoFunction>("GetProductInfo");
  DWORD type = 0;
  if (get_product_info == nullptr || !get_product_info(major, minor, sp_major, sp_minor, &type)) {
    return std::nullopt;
  }
  return type;
}

std::uint16_t Win32System::GetUserDefaultUILanguage() { return ::GetUserDefaultUILanguage(); }

std::uint32_t Win32System::GetSystemDefaultLCID() { return ::GetSystemDefaultLCID(); }

std::uint32_t Win32System::GetUserDefaultLCID() { return ::GetUserDefaultLCID(); }

std::optional<Text> Win32System::GetLocaleInfo(std::uint32_t lcid, std::uint32_t type,
                                               std::uint32_t capacity) {
  // A buffer size of 0 would ask for the needed size instead of the text.
  if (capacity == 0) return std::nullopt;
  Text buffer(capacity, u'\0');
  if (::GetLocaleInfoW(lcid, type, WideBuffer(buffer), static_cast<int>(capacity)) <= 0) {
    return std::nullopt;
  }
  TrimAtNull(&buffer);
  return buffer;
}

std::optional<std::int32_t> Win32System::GetUserGeoNation() {
  const auto get_user_geo_id = Kernel32Export<GetUserGeoIdFunction>("GetUserGeoID");
  if (get_user_geo_id == nullptr || Kernel32Export<GetGeoInfoFunction>("GetGeoInfoW") == nullptr) {
    return std::nullopt;
  }
  return get_user_geo_id(GEOCLASS_NATION);
}

std::optional<Text> Win32System::GetGeoIso2(std::int32_t geo_id, std::uint32_t capacity) {
  const auto get_geo_info = Kernel32Export<GetGeoInfoFunction>("GetGeoInfoW");
  if (get_geo_info == nullptr || capacity == 0) return std::nullopt;
  Text buffer(capacity, u'\0');
  if (get_geo_info(geo_id, GEO_ISO2, WideBuffer(buffer), static_cast<int>(capacity), 0) <= 0) {
    return std::nullopt;
  }
  TrimAtNull(&buffer);
  return buffer;
}

std::uint32_t Win32System::GetTickCount() { return ::GetTickCount(); }

void Win32System::Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

SystemTime Win32System::GetSystemTime() {
  SYSTEMTIME time{};
  ::GetSystemTime(&time);
  return SystemTime{time.wYear, time.wMonth,  time.wDayOfWeek, time.wDay,
                    time.wHour, time.wMinute, time.wSecond,    time.wMilliseconds};
}

std::int64_t Win32System::UnixTime() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const std::int64_t since_1601 = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  return (since_1601 - kUnixEpochAsFileTime) / kFileTimeUnitsPerSecond;
}

std::optional<Guid> Win32System::CreateGuid() {
  GUID created{};
  if (FAILED(::CoCreateGuid(&created))) return std::nullopt;
  return FromGuid(created);
}

std::optional<Text> Win32System::SystemMessage(std::uint32_t number) {
  wchar_t* message = nullptr;
  // Without arguments an insert such as "%1" cannot be filled: ignoring
  // inserts keeps it as text instead of letting the call read arguments
  // that were never passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, number, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  const ScopedLocalMemory owner(message);
  if (length == 0 || message == nullptr) return std::nullopt;
  return TextOf(message, length);
}

// The running image's own version resource: the bytes GetFileVersionInfoW
// would read from its file, also where this process cannot open that file
// (an elevated copy started by a drive letter of another logon session).
std::optional<std::pair<std::uint32_t, std::uint32_t>> Win32System::ModuleFileVersion() {
  DWORD error = 0;
  const VersionFunctions* version = version_.Get(&error);
  if (version == nullptr) return std::nullopt;
  HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  if (found == nullptr) return std::nullopt;
  const DWORD size = ::SizeofResource(nullptr, found);
  HGLOBAL loaded = ::LoadResource(nullptr, found);
  const void* resource = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (resource == nullptr || size == 0) return std::nullopt;
  // VerQueryValueW may write into the block it is given, and into the room
  // GetFileVersionInfoW leaves behind the resource: a copy with that room.
  std::vector<std::uint8_t> block(2 * static_cast<std::size_t>(size));
  std::memcpy(block.data(), resource, size);
  void* fixed = nullptr;
  UINT fixed_size = 0;
  if (!version->VerQueryValue(block.data(), L"\\", &fixed, &fixed_size) || fixed == nullptr ||
      fixed_size < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  return std::make_pair(static_cast<std::uint32_t>(info->dwFileVersionMS),
                        static_cast<std::uint32_t>(info->dwFileVersionLS));
}

}  // namespace ombrix::platform::win32
