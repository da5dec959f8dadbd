// The executable's own resources.
#pragma once

#include "platform/resources.h"

namespace ombrix::platform::win32 {

class Win32Resources final : public Resources {
 public:
  std::uint32_t FindRcData(const Text& name, ResourceData* data) override;
  std::vector<Text> RcDataNames() override;
  Text LoadString(std::uint32_t id, std::uint32_t capacity) override;
};

}  // namespace ombrix::platform::win32
