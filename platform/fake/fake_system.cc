#include "platform/fake/fake_system.h"

namespace ombrix::fake {

FakeSystem::FakeSystem() {
  version.major = 6;
  version.minor = 1;
  version.build = 7601;
  version.service_pack = u"Service Pack 1";
  version.service_pack_major = 1;
  version.suite_mask = 0x100;  // VER_SUITE_SINGLEUSERTS
  version.product_type = platform::sys::kNtWorkstation;
  locales[0x0409] = {u"en", u"US"};
  locales[0x0407] = {u"de", u"DE"};
  locales[0x0c07] = {u"de", u"AT"};
  locales[0x040C] = {u"fr", u"FR"};
  geo_iso2[244] = u"US";
  geo_iso2[94] = u"DE";
  messages[5] = u"Access is denied.\r\n";
  messages[87] = u"The parameter is incorrect.\r\n";
  messages[1603] = u"Fatal error during installation.\r\n";
  messages[1605] = u"This action is only valid for products that are currently installed.\r\n";
  messages[1618] = u"Another installation is already in progress.\r\n";
  messages[16389] = u"Unspecified error\r\n";
}

bool FakeSystem::GetVersionEx(platform::OsVersion* out) {
  if (fail_version) return false;
  *out = version;
  return true;
}

bool FakeSystem::GetVersionExBasic(platform::OsVersion* out) {
  if (fail_version) return false;
  *out = platform::OsVersion{};
  out->major = version.major;
  out->minor = version.minor;
  out->build = version.build;
  out->platform_id = version.platform_id;
  out->service_pack = version.service_pack;
  return true;
}

std::uint32_t FakeSystem::GetVersion() {
  return (version.build << 16) | (version.minor << 8) | version.major;
}

int FakeSystem::GetSystemMetrics(int index) {
  auto it = metrics.find(index);
  return it == metrics.end() ? 0 : it->second;
}

std::optional<Text> FakeSystem::GetLocaleInfo(std::uint32_t lcid, std::uint32_t type,
                                              std::uint32_t capacity) {
  auto it = locales.find(lcid);
  if (it == locales.end()) return std::nullopt;
  Text value;
  if (type == platform::sys::kLocaleIso639LangName) {
    value = it->second.first;
  } else if (type == platform::sys::kLocaleIso3166CountryName) {
    value = it->second.second;
  } else {
    return std::nullopt;
  }
  if (value.size() + 1 > capacity) return std::nullopt;
  return value;
}

std::optional<std::int32_t> FakeSystem::GetUserGeoNation() {
  if (!has_geo_functions) return std::nullopt;
  return geo_nation;
}

std::optional<Text> FakeSystem::GetGeoIso2(std::int32_t geo_id, std::uint32_t capacity) {
  auto it = geo_iso2.find(geo_id);
  if (it == geo_iso2.end() || it->second.size() + 1 > capacity) return std::nullopt;
  return it->second;
}

void FakeSystem::Sleep(std::uint32_t milliseconds) {
  sleeps.push_back(milliseconds);
  tick_count += milliseconds;
  unix_time += milliseconds / 1000;
}

std::optional<platform::Guid> FakeSystem::CreateGuid() {
  if (fail_create_guid) return std::nullopt;
  if (!guids.empty()) {
    auto guid = guids.front();
    guids.pop_front();
    return guid;
  }
  ++guid_counter_;
  return platform::Guid{0x6F6D0000u + guid_counter_, 0x4B45, 0x4C56, {0xA0, 0, 0, 0, 0, 0, 0, 1}};
}

std::optional<Text> FakeSystem::SystemMessage(std::uint32_t number) {
  auto it = messages.find(number);
  if (it == messages.end()) return std::nullopt;
  return it->second;
}

}  // namespace ombrix::fake
