// What a process without the rights to install does instead: tell the user,
// or start an elevated copy of itself.
#pragma once

namespace ombrix {

struct Context;

// Without User Account Control: the administrator-rights message and the
// install-help page. With it: the web installer's notice where asked for,
// then the elevated relaunch with the same arguments, offered again as long
// as the user declines the prompt and chooses Retry. Ends the process with
// exit code 0 on every path.
[[noreturn]] void RunElevationFlow(Context& ctx);

}  // namespace ombrix
