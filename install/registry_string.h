// Reading one text value of the machine's registry.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// The REG_SZ value `name` of HKEY_LOCAL_MACHINE\`sub_key` (default registry
// view), up to its first null or the end of its data, whichever comes first.
// False ("Registry Value not found") when the key or value is missing, the
// value has any other type (REG_EXPAND_SZ included) or a query fails.
bool ReadRegistryString(const Context& ctx, const Text& sub_key, const Text& name, Text* value);

}  // namespace ombrix
