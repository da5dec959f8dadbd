// GUIDs as text, in the registry's braced form.
#pragma once

#include "platform/system.h"
#include "platform/text.h"

namespace ombrix {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
Text GuidText(const platform::Guid& guid);

// Parses the braced form GuidText writes (either letter case), as
// IIDFromString does; false for anything else.
bool ParseGuid(TextView text, platform::Guid* guid);

}  // namespace ombrix
