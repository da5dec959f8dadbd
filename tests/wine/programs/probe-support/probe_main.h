// The probes' one entry point (probe_main.cc): it restricts where DLLs may
// come from as the stub does, builds the real platform and hands both to the
// probe, so what a probe shows is what the stub would do.
#pragma once

#include "platform/win32/win32_platform.h"

namespace ombrix::probe {

// The probe itself, defined once per probe program; its result is the
// process's exit code.
int Run(platform::win32::Win32Platform& win32, int argc, wchar_t** argv);

}  // namespace ombrix::probe
