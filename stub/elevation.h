// What a process without the rights to install does instead: tell the user,
// or start an elevated copy of itself.
#pragma once

namespace ombrix {

struct Context;

// Without User Account Control, or where elevation cannot give the rights
// (ElevationCanGiveRights): the administrator-rights message and the
// install-help page. Otherwise: the web installer's notice where asked for,
// then the elevated relaunch with the marker and the same arguments, offered
// again as long as the user declines the prompt and chooses Retry. Ends the
// process with exit code 0 on every path.
[[noreturn]] void RunElevationFlow(Context& ctx);

}  // namespace ombrix
