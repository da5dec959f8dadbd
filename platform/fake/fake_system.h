// A Windows of the test's choosing, with a clock that only moves when the
// code sleeps or the test says so.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "platform/system.h"

namespace ombrix::fake {

class FakeSystem : public platform::System {
 public:
  FakeSystem();

  // Windows 7 SP1 Professional, 32-bit, en-US, unless a test says otherwise.
  platform::OsVersion version;
  bool fail_version = false;
  std::uint16_t native_architecture = 0;  // PROCESSOR_ARCHITECTURE_INTEL
  std::map<int, int> metrics;
  std::optional<std::uint32_t> product_info = 48;
  std::uint16_t ui_language = 0x0409;
  std::uint32_t system_lcid = 0x0409;
  std::uint32_t user_lcid = 0x0409;
  // lcid -> (ISO 639 name, ISO 3166 name); a missing lcid fails both.
  std::map<std::uint32_t, std::pair<Text, Text>> locales;
  bool has_geo_functions = true;
  std::int32_t geo_nation = 244;
  std::map<std::int32_t, Text> geo_iso2;
  // The clock. Sleep advances tick count, system time and Unix time alike.
  std::uint32_t tick_count = 1000000;
  platform::SystemTime now{2012, 5, 4, 3, 10, 11, 12, 0};
  std::int64_t unix_time = 1336039872;
  std::vector<std::uint32_t> sleeps;
  // Handed out by CreateGuid in order; when empty, a counter-based one.
  std::deque<platform::Guid> guids;
  bool fail_create_guid = false;
  std::map<std::uint32_t, Text> messages;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> module_version =
      std::pair<std::uint32_t, std::uint32_t>{(12u << 16) | 0u, (1042u << 16) | 7u};

  bool GetVersionEx(platform::OsVersion* out) override;
  bool GetVersionExBasic(platform::OsVersion* out) override;
  std::uint32_t GetVersion() override;
  std::uint16_t NativeProcessorArchitecture() override { return native_architecture; }
  int GetSystemMetrics(int index) override;
  std::optional<std::uint32_t> GetProductInfo(std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t) override {
    return product_info;
  }
  std::uint16_t GetUserDefaultUILanguage() override { return ui_language; }
  std::uint32_t GetSystemDefaultLCID() override { return system_lcid; }
  std::uint32_t GetUserDefaultLCID() override { return user_lcid; }
  std::optional<Text> GetLocaleInfo(std::uint32_t lcid, std::uint32_t type,
                                    std::uint32_t capacity) override;
  std::optional<std::int32_t> GetUserGeoNation() override;
  std::optional<Text> GetGeoIso2(std::int32_t geo_id, std::uint32_t capacity) override;
  std::uint32_t GetTickCount() override { return tick_count; }
  void Sleep(std::uint32_t milliseconds) override;
  platform::SystemTime GetSystemTime() override { return now; }
  std::int64_t UnixTime() override { return unix_time; }
  std::optional<platform::Guid> CreateGuid() override;
  std::optional<Text> SystemMessage(std::uint32_t number) override;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> ModuleFileVersion() override {
    return module_version;
  }

 private:
  std::uint32_t guid_counter_ = 0;
};

}  // namespace ombrix::fake
