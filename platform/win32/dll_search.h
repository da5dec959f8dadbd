// Where DLLs loaded by name may come from, for the stub and every program that
// runs its code on the real platform.
#pragma once

namespace ombrix::platform::win32 {

// The stub runs from a download folder that may hold anything: no DLL loaded
// later by name (by us or by a system library on our behalf) may come from
// it or from the current directory. Where the system can say so, loads by
// name search the system directory only; elsewhere (Windows 2000, XP, Vista
// and 7 without their 2011 update) the DLLs that system libraries load by
// name for us are loaded from the system directory at once, so that those
// loads find them loaded. Call it first, before anything loads a DLL.
void RestrictDllSearch();

}  // namespace ombrix::platform::win32
