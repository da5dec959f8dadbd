// OBProduct.dat, the profile file a distributor may put beside the
// executable to name the product and its mode in the links.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// Section "VersionInfo": "OBAppId" and "OBAppMode"; empty where not given.
struct ProductFileValues {
  Text AppId;
  Text AppMode;
};

// Reads the file in the executable's folder. A value the file does not give
// is the one the first process handed on (ctx.Relaunch), if any: the copy
// may be started by a path its session does not see.
ProductFileValues ReadProductFile(const Context& ctx);

}  // namespace ombrix
