// Whether someone sits at the desktop this run shows its windows on: a
// service or deployment agent that runs as SYSTEM sits in a window station no
// user sees (on XP also in the console's session), and whatever it starts
// there runs as SYSTEM where nobody sees it.
#pragma once

#include <optional>

#include "platform/text.h"

namespace ombrix {

struct Context;

// True in a visible window station whose session has a user logged on.
// Where Terminal Services cannot name the session's user (its service
// stopped on XP), the visible station is the evidence that someone sits at
// this desktop.
bool DesktopUserPresent(const Context& ctx);

// "domain\\user" of the user logged on to this session; nullopt when nobody
// is or the name cannot be read.
std::optional<Text> LoggedOnAccount(const Context& ctx);

}  // namespace ombrix
