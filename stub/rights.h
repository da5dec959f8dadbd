// Does the process have the rights an installation needs?
#pragma once

namespace ombrix {

struct Context;

// GetVersionExW says major version 6 or higher; false when the call fails.
bool IsVistaOrLater(const Context& ctx);

// An enabled Administrators group, and on systems with User Account Control
// a token that is not the filtered half of a split token.
bool HasInstallRights(const Context& ctx);

// Whether an elevated copy could have the rights this process lacks, by what
// Windows tells of the token. Not for a copy elevation started already, nor
// for a token elevated already. Not for a token that is not split where User
// Account Control is off ("runas" then starts the same token again), nor for
// a split token whose full half has no enabled Administrators group (the
// consent-only accounts). Where the token cannot be read: the prompt may
// help.
bool ElevationCanGiveRights(const Context& ctx);

}  // namespace ombrix
