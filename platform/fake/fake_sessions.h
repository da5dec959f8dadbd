// The session's domain and user names as a test chooses them; a missing
// name makes its query fail.
#pragma once

#include <optional>

#include "platform/sessions.h"

namespace ombrix::fake {

class FakeSessions : public platform::Sessions {
 public:
  std::optional<Text> domain = u"TESTPC";
  std::optional<Text> user = u"Tester";
  std::size_t query_count = 0;

  bool QueryCurrentSession(std::uint32_t info_class, Text* value) override {
    ++query_count;
    std::optional<Text> answer;
    if (info_class == platform::wts::kDomainName) answer = domain;
    if (info_class == platform::wts::kUserName) answer = user;
    if (!answer) return false;
    *value = *answer;
    return true;
  }
};

}  // namespace ombrix::fake
