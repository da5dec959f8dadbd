// Bringing the Windows shell back after a removal: the desktop user's token
// is taken from the running shell beforehand, and afterwards Explorer is
// started again when it is the configured shell and its desktop is gone.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// Keeps a primary token of the process that owns the desktop window, when
// there is one, for StartAsDesktopUser.
void CaptureDesktopToken(Context& ctx);

// True when it started Explorer; false when the shell runs, another shell is
// configured, or every way of starting it failed. Always closes the desktop
// token.
bool RestartShellIfMissing(Context& ctx);

// Starts the program with the captured desktop token; false without a token
// or when the system cannot do it.
bool StartAsDesktopUser(const Context& ctx, const Text& path);

}  // namespace ombrix
