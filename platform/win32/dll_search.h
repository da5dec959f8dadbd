// Where DLLs loaded by name may come from, for the stub and every program that
// runs its code on the real platform.
#pragma once

namespace ombrix::platform::win32 {

// The stub runs from a download folder that may hold anything: no DLL loaded
// later by name (by us or by a system library on our behalf) may come from
// the current directory, or, where the system can say so, from anywhere but
// the system directory. Call it first, before anything loads a DLL.
void RestrictDllSearch();

}  // namespace ombrix::platform::win32
