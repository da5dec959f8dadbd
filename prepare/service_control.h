// Stopping the installed product's service around a removal, and starting it
// again when the removal failed. Neither shows anything; callers go on
// whatever the result.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

inline constexpr TextView kProductServiceName = u"Ombrix.KelvaneSvc";

// Asks the service to stop, or finds it stopping already, and waits for it:
// polls every tenth of its wait hint (1 to 10 s), gives up when its
// checkpoint stands still for longer than the hint, and waits 30 s in all at
// most. True when it is stopped, was not running or is not installed.
bool StopProductService(const Context& ctx);

// True when the Service Control Manager accepted the start request; the
// service is not waited for.
bool StartProductService(const Context& ctx);

}  // namespace ombrix
