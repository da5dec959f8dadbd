// The language the stub's small dialogs and message boxes speak.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// The tag of the preselected language (the carried pack at
// DefaultLanguageIndex); "en-US" when no pack is carried at all.
Text PreselectedLanguageTag(Context& ctx);

// Sets DialogLanguage to the preselected tag and returns it.
const Text& UpdateDialogLanguage(Context& ctx);

}  // namespace ombrix
