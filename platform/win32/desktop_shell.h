// Running a program or link in the desktop shell's own process, through the
// shell's automation objects.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix::platform::win32 {

// Shell::ExecuteInDesktopShell.
std::int32_t ExecuteInDesktopShell(const Text& verb, const Text& file, const Text& parameters,
                                   int show);

}  // namespace ombrix::platform::win32
