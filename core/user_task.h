// Starting a program through a one-shot Task Scheduler task that runs as a
// user logged on to a session, without elevation: the way an elevated run
// starts something with the desktop user's own rights when it holds no token
// of theirs.
#pragma once

#include <optional>

#include "platform/system.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// What the task is and what it runs. The name is the task's in the root
// folder; `arguments` empty gives the action none.
struct UserTask {
  const char16_t* name;
  const char16_t* description;
  Text path;
  Text arguments;
};

// Registers the task for `user` ("domain\user"; nullopt: the caller's own
// account), replacing a leftover one, and sets the start off by its
// registration trigger, or by a direct run when the trigger cannot be made.
// A task that cannot delete itself once expired is deleted after its first
// run, or after five seconds. True when the task was registered and started.
bool ScheduleUserTask(const Context& ctx, const UserTask& task, const std::optional<Text>& user);

// "domain\user" of the current session; nullopt when a name cannot be read or
// the two together reach 272 characters.
std::optional<Text> SessionUserName(const Context& ctx);

// The trigger's end boundary: the UTC time 60 seconds after `now`, as
// "YYYY-MM-DDThh:mm:ssZ".
Text TaskEndBoundary(const platform::SystemTime& now);

}  // namespace ombrix
