// Fills a fresh InstallInfo with the facts about the machine, the Windows
// installation, the product generations and the install session, and keeps a
// few of them in the registry for later runs and the installed product.
#pragma once

#include "links/install_info.h"

namespace ombrix {

struct Context;

// Collects once into a record just constructed (values empty); may fill its
// ProductVersion, UiLanguage and SessionId when they were given empty, and
// leaves the query text stale. Nothing is reported; what cannot be read stays
// empty.
void CollectInstallInfo(Context& ctx, InstallInfo& info);

}  // namespace ombrix
