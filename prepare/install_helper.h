// The installed copy's own helper program, "OBInstallHelper.exe" in the
// copy's folder, and how that folder is found.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix {

struct Context;

// The helper's answers to "--uninstall-nocturo".
enum UninstallAnswer : int {
  kUninstallAsk = 0,  // also: the helper was not run
  kUninstallGoOn = 1,
  kUninstallDeclined = 2,
};

// Asks the helper to close the product's applications and waits, without a
// limit, for it to end, handling the thread's window messages meanwhile. False only when the helper
// could not be started; a copy without a known folder counts as done.
bool CloseProductApps(const Context& ctx);

// Lets the helper of a 2011 or later copy confirm a removal the user started.
UninstallAnswer RunUninstallHelper(const Context& ctx);

// The installed copy's folder: the "InstallLocation" of the Uninstall entry
// that the product code's entry names in "displayName". 0, or E_FAIL when
// either value is missing or not REG_SZ.
std::int32_t GetInstallLocation(const Context& ctx, const Text& product_code, Text* folder);

}  // namespace ombrix
