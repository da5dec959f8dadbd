// The language the stub's small dialogs and message boxes speak.
#pragma once

#include "platform/text.h"
#include "ui/language_table.h"

namespace ombrix {

struct Context;

// The tag of the preselected language (the carried pack at
// DefaultLanguageIndex); "en-US" when no pack is carried at all.
Text PreselectedLanguageTag(Context& ctx);

// Sets DialogLanguage to the preselected tag and returns it.
const Text& UpdateDialogLanguage(Context& ctx);

// The tag of the language at a position of AvailableLanguages.
Text AvailableLanguageTag(const Context& ctx, int position);

}  // namespace ombrix
