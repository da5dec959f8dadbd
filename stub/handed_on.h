// What an elevated copy started by a path its session may not see would
// lose: read by the first process from its own file, to hand on.
#pragma once

#include "core/relaunch_state.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// The tag (when at most kMostHandedTagBytes long, so that the command line
// stays far below its limit), the last-write time and the values of
// OBProduct.dat of the executable at `module`; each left out where there is
// none.
HandedOnFacts ReadHandedOnFacts(const Context& ctx, const Text& module);

inline constexpr std::size_t kMostHandedTagBytes = 1024;

}  // namespace ombrix
