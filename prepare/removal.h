// Removing the installed copy of the product through Windows Installer, with
// everything around it: the copy's own helper, the "AutoUninst" mark, the
// service, the product's COM object, the language packs and the shell.
#pragma once

#include <cstdint>

namespace ombrix {

struct Context;

// `automatic` is true when the removal is part of an installation (actions 2
// and 3), false when it is the whole run (action 7). Returns after a
// successful removal, or when a non-automatic removal was declined; every
// failed removal ends the process.
void RemoveInstalledVersion(Context& ctx, std::int32_t action, bool automatic);

}  // namespace ombrix
