// Version, locale, clock, GUIDs and system messages through kernel32, user32
// and ole32; the executable's version resource through version.dll.
#pragma once

#include "platform/system.h"
#include "platform/win32/version_functions.h"

namespace ombrix::platform::win32 {

class Win32System final : public System {
 public:
  bool GetVersionEx(OsVersion* version) override;
  bool GetVersionExBasic(OsVersion* version) override;
  std::uint32_t GetVersion() override;
  std::uint16_t NativeProcessorArchitecture() override;
  int GetSystemMetrics(int index) override;
  std::optional<std::uint32_t> GetProductInfo(std::uint32_t major, std::uint32_t minor,
                                              std::uint32_t sp_major,
                                              std::uint32_t sp_minor) override;

  std::uint16_t GetUserDefaultUILanguage() override;
  std::uint32_t GetSystemDefaultLCID() override;
  std::uint32_t GetUserDefaultLCID() override;
  std::optional<Text> GetLocaleInfo(std::uint32_t lcid, std::uint32_t type,
                                    std::uint32_t capacity) override;
  std::optional<std::int32_t> GetUserGeoNation() override;
  std::optional<Text> GetGeoIso2(std::int32_t geo_id, std::uint32_t capacity) override;

  std::uint32_t GetTickCount() override;
  void Sleep(std::uint32_t milliseconds) override;
  SystemTime GetSystemTime() override;
  std::int64_t UnixTime() override;

  std::optional<Guid> CreateGuid() override;
  std::optional<Text> SystemMessage(std::uint32_t number) override;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> ModuleFileVersion() override;

 private:
  SystemFunctions<VersionFunctions> version_;
};

}  // namespace ombrix::platform::win32
