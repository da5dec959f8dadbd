// The stub's exit codes: the contract with the scripts of distributors and
// administrators, listed for them in docs/exit-codes.md. Every end of the
// process goes through these names. A number given out keeps its meaning;
// a retired one stays here as a comment so that it is never reused.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"

namespace ombrix::exit_code {

// Every ordinary end: an installation flow finished (successful or not), a
// question or message answered, the welcome dialog cancelled, the elevated
// copy started or the elevation refused, an unsupported system turned away,
// the shell restart done, a console request answered, an unsupported language
// in an unattended run, a removal that failed for another reason than below.
inline constexpr std::uint32_t kDone = 0;

// Another copy of the stub holds the single-instance mutex; no message is
// shown. The value of ERROR_ALREADY_EXISTS.
inline constexpr std::uint32_t kAlreadyRunning = platform::error::kAlreadyExists;

// The single-instance mutex could not be created; no message is shown.
inline constexpr std::uint32_t kMutexFailed = 0xFFFF;

// The removal of the installed copy ended with this Windows Installer result,
// passed on unchanged: cancelled by the user, failed, suspended.
inline constexpr std::uint32_t kRemovalCancelled = platform::error::kInstallUserExit;
inline constexpr std::uint32_t kRemovalFailed = platform::error::kInstallFailure;
inline constexpr std::uint32_t kRemovalSuspended = platform::error::kInstallSuspend;

// A fatal report (ReportFatal) ends with the low 16 bits of its code: the
// Win32 error number for a code of the form 0x8007xxxx, 16389 for E_FAIL,
// 65535 for -1.
constexpr std::uint32_t Fatal(std::int32_t code) {
  return static_cast<std::uint32_t>(code) & 0xFFFFu;
}

}  // namespace ombrix::exit_code
