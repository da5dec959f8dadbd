// Terminal Services: who is logged on to the session the stub runs in, and
// whether the stub's window station is the one a user sees.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix::platform {

namespace wts {
inline constexpr std::uint32_t kUserName = 5;    // WTSUserName
inline constexpr std::uint32_t kDomainName = 7;  // WTSDomainName
}  // namespace wts

namespace winsta {
inline constexpr std::uint32_t kVisible = 0x1;  // WSF_VISIBLE
}  // namespace winsta

class Sessions {
 public:
  virtual ~Sessions() = default;

  // WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE,
  // WTS_CURRENT_SESSION, info_class) with wtsapi32 loaded from the system
  // folder at run time; the text up to its terminator, the buffer freed with
  // WTSFreeMemory. False when the library, the function or the query fails.
  virtual bool QueryCurrentSession(std::uint32_t info_class, Text* value) = 0;

  // GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS): the
  // dwFlags of the station's USEROBJECTFLAGS (WSF_VISIBLE for the interactive
  // "WinSta0"). False when either call fails.
  virtual bool ProcessWindowStationFlags(std::uint32_t* flags) = 0;
};

}  // namespace ombrix::platform
