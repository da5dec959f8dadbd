// The session's domain and user names and the process's window station as a
// test chooses them; a missing name or station makes its query fail.
#pragma once

#include <optional>

#include "platform/sessions.h"

namespace ombrix::fake {

class FakeSessions : public platform::Sessions {
 public:
  std::optional<Text> domain = u"TESTPC";
  std::optional<Text> user = u"Tester";
  std::size_t query_count = 0;
  // The interactive station a user sees; a service's own station
  // ("Service-0x0-3e7$", where a SYSTEM deployment runs) has no flag.
  std::optional<std::uint32_t> window_station_flags = platform::winsta::kVisible;

  bool QueryCurrentSession(std::uint32_t info_class, Text* value) override {
    ++query_count;
    std::optional<Text> answer;
    if (info_class == platform::wts::kDomainName) answer = domain;
    if (info_class == platform::wts::kUserName) answer = user;
    if (!answer) return false;
    *value = *answer;
    return true;
  }

  bool ProcessWindowStationFlags(std::uint32_t* flags) override {
    if (!window_station_flags) return false;
    *flags = *window_station_flags;
    return true;
  }
};

}  // namespace ombrix::fake
