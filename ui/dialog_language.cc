#include "ui/dialog_language.h"

#include "stub/context.h"
#include "ui/language_choice.h"

namespace ombrix {

namespace {
// Without any carried pack the stub cannot install anyway; its messages
// then speak the table's English.
constexpr char16_t kFallbackTag[] = u"en-US";
}  // namespace

Text AvailableLanguageTag(const Context& ctx, int position) {
  const auto& available = ctx.Languages.AvailableLanguages;
  if (position < 0 || static_cast<std::size_t>(position) >= available.size()) return kFallbackTag;
  return LanguageRecordAt(static_cast<std::size_t>(available[position])).Tag;
}

Text PreselectedLanguageTag(Context& ctx) {
  FindLanguagePacks(ctx);
  return AvailableLanguageTag(ctx, DefaultLanguageIndex(ctx));
}

const Text& UpdateDialogLanguage(Context& ctx) {
  ctx.Languages.DialogLanguage = PreselectedLanguageTag(ctx);
  return ctx.Languages.DialogLanguage;
}

}  // namespace ombrix
