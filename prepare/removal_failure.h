// How a failed removal of the installed copy ends the run.
#pragma once

#include <cstdint>

namespace ombrix {

struct Context;

// Returns for 0, 1641 and 3010. Ends the process with the result as exit
// code for 1602, 1603 and 1604, and with 0 after a warning box showing the
// system's text for any other result.
void EndOnRemovalFailure(const Context& ctx, std::uint32_t result);

}  // namespace ombrix
