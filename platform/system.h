// Facts about the running Windows and the clock: version queries, locale and
// geography, time, GUIDs and system messages.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace ombrix::platform {

// The fields of OSVERSIONINFOEXW that the stub reads.
struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platform_id = 2;
  Text service_pack;  // szCSDVersion
  std::uint16_t service_pack_major = 0;
  std::uint16_t service_pack_minor = 0;
  std::uint16_t suite_mask = 0;
  std::uint8_t product_type = 1;  // VER_NT_WORKSTATION
};

// The fields of SYSTEMTIME, in its order.
struct SystemTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day_of_week = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};
};

namespace sys {
inline constexpr std::uint8_t kNtWorkstation = 1;
inline constexpr std::uint16_t kArchitectureAmd64 = 9;
inline constexpr std::uint32_t kLocaleIso639LangName = 0x59;
inline constexpr std::uint32_t kLocaleIso3166CountryName = 0x5A;
}  // namespace sys

class System {
 public:
  virtual ~System() = default;

  // GetVersionExW with OSVERSIONINFOEXW; false when the call fails.
  virtual bool GetVersionEx(OsVersion* version) = 0;
  // GetVersionExW with the plain OSVERSIONINFOW (no service-pack numbers,
  // suite or product type); false when the call fails.
  virtual bool GetVersionExBasic(OsVersion* version) = 0;
  // GetVersion(): major version in the low byte.
  virtual std::uint32_t GetVersion() = 0;
  // GetNativeSystemInfo's wProcessorArchitecture; GetSystemInfo's before XP,
  // which lacks the call.
  virtual std::uint16_t NativeProcessorArchitecture() = 0;
  virtual int GetSystemMetrics(int index) = 0;
  // kernel32's GetProductInfo, looked up at run time: nullopt when the
  // function is missing or fails.
  virtual std::optional<std::uint32_t> GetProductInfo(std::uint32_t major, std::uint32_t minor,
                                                      std::uint32_t sp_major,
                                                      std::uint32_t sp_minor) = 0;

  virtual std::uint16_t GetUserDefaultUILanguage() = 0;
  virtual std::uint32_t GetSystemDefaultLCID() = 0;
  virtual std::uint32_t GetUserDefaultLCID() = 0;
  // GetLocaleInfoW into a buffer of `capacity` characters; nullopt on failure.
  virtual std::optional<Text> GetLocaleInfo(std::uint32_t lcid, std::uint32_t type,
                                            std::uint32_t capacity) = 0;
  // GetUserGeoID(GEOCLASS_NATION) looked up at run time: nullopt when
  // GetUserGeoID or GetGeoInfoW is missing; -1 is GEOID_NOT_AVAILABLE.
  virtual std::optional<std::int32_t> GetUserGeoNation() = 0;
  // GetGeoInfoW(id, GEO_ISO2, buffer of `capacity`, language 0); nullopt on failure.
  virtual std::optional<Text> GetGeoIso2(std::int32_t geo_id, std::uint32_t capacity) = 0;

  virtual std::uint32_t GetTickCount() = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
  virtual SystemTime GetSystemTime() = 0;
  // Seconds since 1 January 1970, UTC.
  virtual std::int64_t UnixTime() = 0;

  // CoCreateGuid; nullopt on failure.
  virtual std::optional<Guid> CreateGuid() = 0;
  // FormatMessageW from the system for that number; nullopt on failure.
  virtual std::optional<Text> SystemMessage(std::uint32_t number) = 0;
  // The running executable's fixed file version (dwFileVersionMS, LS), read
  // from the loaded image's version resource (VerQueryValueW), so that no
  // path of the file is opened; nullopt when it has none.
  virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> ModuleFileVersion() = 0;
};

}  // namespace ombrix::platform
