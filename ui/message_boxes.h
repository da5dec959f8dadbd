// The stub's questions and messages before the welcome page, in the
// preselected language.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// Another installation waits for a restart: asks whether to restart now.
// Returns the button pressed (6 Yes, 7 No).
int AskRestartForPendingSetup(Context& ctx);

// What the installed copy of `product_code` means for this installation:
// kind 0, a newer version is installed (OK); kind 1, another version must
// be removed first (Yes/No); kind 2, this version is installed, remove it?
// (Yes/No). Returns the button pressed; any other kind shows nothing and
// returns 6 (Yes).
int ShowInstalledVersionMessage(Context& ctx, const Text& product_code, int kind);

// Administrator rights are missing on a system without User Account
// Control. Sets DialogLanguage.
void ShowAdminRightsRequired(Context& ctx);

}  // namespace ombrix
