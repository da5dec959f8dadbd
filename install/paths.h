// Small path operations shared by several subsystems.
#pragma once

#include "platform/text.h"

namespace ombrix {

// The path with one backslash added unless it already ends in one; an empty
// path gives a single backslash.
Text WithTrailingBackslash(TextView path);

}  // namespace ombrix
