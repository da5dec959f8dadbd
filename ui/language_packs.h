// The language packs the executable carries, the preselected language, the
// choice of language for an installation, and the removal of installed packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace ombrix {

struct Context;

// Returned instead of a pack file when the user cancels the welcome dialog.
inline constexpr char16_t kAbortMarker[] = u"ABORT";

// Fills ctx.Languages from the "OBLANGPACK_ll_CC" resources on its first call.
void FindLanguagePacks(Context& ctx);

// "ll-CC" of the user's UI language, or an empty text.
Text UserUiLanguageTag(const Context& ctx);

// The position in AvailableLanguages of the first language whose tag agrees
// with `text` in its first `n` characters (as wcsncmp compares), or -1.
int FindAvailableLanguage(Context& ctx, TextView text, std::size_t n);

// The preselected position: the user's exact language, then the same
// language, then English, then German, then the first pack.
int DefaultLanguageIndex(Context& ctx);

// The tag of the language at a position of AvailableLanguages.
Text AvailableLanguageTag(const Context& ctx, std::size_t position);

struct LanguageChoice {
  Text Tag;
  // The extracted language pack, or kAbortMarker.
  Text PackFile;
};

// The interactive choice through the welcome dialog. Ends the process
// ("No language pack found") when the executable carries no pack.
LanguageChoice ChooseLanguage(Context& ctx, std::int32_t configure_action);

// What the welcome dialog's result means: a cancel (negative) gives the
// first language and kAbortMarker; a position gives its tag and its pack,
// written to a new temporary file.
LanguageChoice LanguageChoiceFor(Context& ctx, int dialog_result);

// The extracted pack files of an unattended run for the "/language" entries
// ("all" or tags; none selects every pack). An entry without a pack ends the
// process with exit code 0 after a console message.
std::vector<Text> SelectRequestedLanguagePacks(Context& ctx, const std::vector<Text>& requested);

// Removes every installed language pack of the product at the given
// Windows Installer UI level, restoring the previous level afterwards.
void RemoveLanguagePacks(const Context& ctx, int ui_level);

// "/supportedlang": lists the carried languages on the parent console and
// ends the process with 0; without a console it returns and does nothing.
void ListSupportedLanguages(Context& ctx);

}  // namespace ombrix
