// Terminal Services session names through wtsapi32, loaded from the system
// folder when first needed, and the process's window station through user32.
#pragma once

#include "platform/sessions.h"

namespace ombrix::platform::win32 {

class Win32Sessions final : public Sessions {
 public:
  bool QueryCurrentSession(std::uint32_t info_class, Text* value) override;
  bool ProcessWindowStationFlags(std::uint32_t* flags) override;
};

}  // namespace ombrix::platform::win32
