// The one way the stub gives up, and the result-code helpers around it.
#pragma once

#include <cstdint>

#include "platform/error_codes.h"
#include "platform/system.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

using platform::hresult::kEFail;
using platform::hresult::kEInvalidArg;

// A Win32 or Windows Installer error number above 0 becomes
// 0x80070000 | (e & 0xFFFF); 0 and negative values pass unchanged.
std::int32_t FoldWin32Error(std::int32_t error);

// Shows an error box (no owner, the platform's default caption) with the
// context text followed directly by the system message of code & 0xFFFF (the
// message only when the code is not 0), then ends the process with exit code
// code & 0xFFFF.
[[noreturn]] void ReportFatal(const Context& ctx, std::int32_t code, TextView context);

// The system's message for the number as delivered, or its decimal digits
// when the system has none.
Text SystemMessageText(platform::System& system, std::uint32_t number);

}  // namespace ombrix
