// Writing the carried machine-identifier library out, once per process.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// The path of the written-out library, written on the first call that
// succeeds; the system deletes the file when the process ends. Empty when the
// library cannot be written out (a later call tries again). Ends the process
// only when no temporary file can be made at all.
Text ExtractMachineIdLibrary(Context& ctx);

}  // namespace ombrix
