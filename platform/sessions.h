// Terminal Services: who is logged on to the session the stub runs in.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix::platform {

namespace wts {
inline constexpr std::uint32_t kUserName = 5;    // WTSUserName
inline constexpr std::uint32_t kDomainName = 7;  // WTSDomainName
}  // namespace wts

class Sessions {
 public:
  virtual ~Sessions() = default;

  // WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE,
  // WTS_CURRENT_SESSION, info_class) with wtsapi32 loaded from the system
  // folder at run time; the text up to its terminator, the buffer freed with
  // WTSFreeMemory. False when the library, the function or the query fails.
  virtual bool QueryCurrentSession(std::uint32_t info_class, Text* value) = 0;
};

}  // namespace ombrix::platform
