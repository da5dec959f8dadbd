// Terminal Services session names through wtsapi32, loaded from the system
// folder when first needed.
#pragma once

#include "platform/sessions.h"

namespace ombrix::platform::win32 {

class Win32Sessions final : public Sessions {
 public:
  bool QueryCurrentSession(std::uint32_t info_class, Text* value) override;
};

}  // namespace ombrix::platform::win32
