// Does the process have the rights an installation needs?
#pragma once

namespace ombrix {

struct Context;

// GetVersionExW says major version 6 or higher; false when the call fails.
bool IsVistaOrLater(const Context& ctx);

// An enabled Administrators group, and on systems with User Account Control
// a token that is not the filtered half of a split token.
bool HasInstallRights(const Context& ctx);

}  // namespace ombrix
