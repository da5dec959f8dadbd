#include "stub/run.h"

#include "stub/context.h"

namespace ombrix {

std::uint32_t RunStub(Context& /*ctx*/) { return 0; }

}  // namespace ombrix
