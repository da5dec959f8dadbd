// Opening a link for the user at the desktop from a run with more rights
// than theirs: a browser started by ShellExecute from an elevated process
// runs elevated too, after an administrator's credentials were typed in as
// that account, with its profile, and from a service as SYSTEM.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// The shell's file manager, which hands a link given as its argument to the
// default browser. By full path: a bare "explorer.exe" would be looked for in
// the current folder first, where a download may have put one. From the
// shared Windows folder: on a terminal server a user may have a private one
// of their own. Empty when neither folder is known.
Text ExplorerPath(const Context& ctx);

// For a desktop user with fewer rights than the run, the user's own shell
// opens the link (Explorer's process, through its automation objects), then
// the file manager with `explorer_arguments` the same way, then the file
// manager started with the user's token (Explorer's, or the one captured for
// the shell restart before Explorer went), then through a one-shot task that
// runs it unelevated as the session's user; where none of that works no page
// opens rather than one with the run's rights. True when the link is dealt
// with; false when the run opens it itself: the desktop's shell runs with
// the run's own rights, or there is no desktop window and neither a token
// nor the task served.
bool OpenAsDesktopUser(const Context& ctx, const Text& link, const Text& explorer_arguments);

// A run nobody sees (a service's window station, a session without a user):
// the file manager with `explorer_arguments` through the task for the
// session's user where one is logged on, otherwise nothing.
void OpenForUnseenDesktop(const Context& ctx, const Text& explorer_arguments);

}  // namespace ombrix
