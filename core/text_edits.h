// Small edits of paths and names shared by several subsystems.
#pragma once

#include "platform/text.h"

namespace ombrix {

// The path with one backslash added unless it already ends in one; an empty
// path gives a single backslash.
Text WithTrailingBackslash(TextView path);

// Lowers A-Z in place; every other character, non-ASCII letters included,
// stays as it is.
void Lowercase(Text& text);

}  // namespace ombrix
