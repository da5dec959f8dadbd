// The welcome page of an interactive installation: language, custom
// installation, and the notice that an earlier version will be removed.
#pragma once

#include "platform/text.h"
#include "platform/ui.h"

namespace ombrix {

struct Context;

// Runs the welcome dialog modally, without owner. Returns the chosen
// position in AvailableLanguages, or a negative number when the user
// confirmed cancelling or the dialog could not be created. Sets
// CustomInstallation when the user pressed Next.
int RunWelcomeDialog(Context& ctx);

// The cancel question in the language `tag`, owned by `dialog`: 1 when the
// user confirms (after opening the cancelled-upgrade page), -1 otherwise.
int ConfirmCancel(Context& ctx, const Text& tag, platform::WindowId dialog);

}  // namespace ombrix
