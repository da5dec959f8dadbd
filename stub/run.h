// The start-up sequence: the one driver of a run.
#pragma once

#include <cstdint>

namespace ombrix {

struct Context;

// Runs the stub once and returns its exit code (some steps end the process
// themselves through the platform).
std::uint32_t RunStub(Context& ctx);

}  // namespace ombrix
