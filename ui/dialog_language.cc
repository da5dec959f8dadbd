#include "ui/dialog_language.h"

#include "core/context.h"
#include "ui/language_packs.h"

namespace ombrix {

Text PreselectedLanguageTag(Context& ctx) {
  FindLanguagePacks(ctx);
  // Without any carried pack the stub cannot install anyway; its messages
  // then speak the table's English.
  if (ctx.Languages.AvailableLanguages.empty()) return u"en-US";
  return AvailableLanguageTag(ctx, static_cast<std::size_t>(DefaultLanguageIndex(ctx)));
}

const Text& UpdateDialogLanguage(Context& ctx) {
  ctx.Languages.DialogLanguage = PreselectedLanguageTag(ctx);
  return ctx.Languages.DialogLanguage;
}

}  // namespace ombrix
