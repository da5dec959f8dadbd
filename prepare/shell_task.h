// Starting the shell through a one-shot Task Scheduler task that runs as the
// user logged on to the session, without elevation: the way left when no
// desktop token is at hand.
#pragma once

#include <optional>

#include "platform/system.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// Registers the task (replacing a leftover one) and sets the start off by its
// registration trigger, or by a direct run when the trigger cannot be made.
// True when the task was registered and started.
bool ScheduleShellStart(const Context& ctx, const Text& path);

// "domain\user" of the current session; nullopt when a name cannot be read or
// the two together reach 272 characters.
std::optional<Text> SessionUserName(const Context& ctx);

// The trigger's end boundary: the UTC time 60 seconds after `now`, as
// "YYYY-MM-DDThh:mm:ssZ".
Text ShellTaskEndBoundary(const platform::SystemTime& now);

}  // namespace ombrix
