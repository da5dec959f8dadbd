// Functions of a later Windows than 2000, the oldest system the stub must
// start on. They are never imported: the loader refuses an executable with
// an import it cannot find, before the stub could say which Windows it
// needs. Each is looked up where it is used, and each user has a fallback.
#pragma once

#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

using AnyFunction = void (*)();

// `name` in `module`, a system DLL the process has loaded (kernel32.dll),
// or null when this Windows lacks it. Alone in its source file, so that a
// test program can be linked with a stand-in that plays an older Windows.
AnyFunction LaterExport(const wchar_t* module, const char* name);

template <typename Function>
Function Kernel32Export(const char* name) {
  // Through void (*)(): the export's address says nothing about its type.
  return reinterpret_cast<Function>(LaterExport(L"kernel32.dll", name));
}

}  // namespace ombrix::platform::win32
