#include "ui/language_packs.h"

#include "core/console.h"
#include "core/context.h"
#include "core/exit_codes.h"
#include "core/failure.h"
#include "core/resource_export.h"
#include "ombrix/build_settings.h"
#include "ui/language_table.h"
#include "ui/welcome_dialog.h"

namespace ombrix {

namespace {

constexpr char16_t kPackPrefix[] = u"OBLANGPACK_";
constexpr std::size_t kPackPrefixLength = 11;
// The five further characters are language, separator and country, as in "OBLANGPACK_de_DE": 11 +
// 5 = 16.
constexpr std::size_t kPackNameLength = kPackPrefixLength + 5;
constexpr std::uint32_t kLocaleNameCapacity = 16;
constexpr char16_t kAllLanguages[] = u"all";

// Only A to Z change, independent of the process locale.
char16_t Lowered(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

void RequirePacks(Context& ctx) {
  FindLanguagePacks(ctx);
  if (ctx.Languages.AvailableLanguages.empty()) {
    ReportFatal(ctx, kEFail, u"No language pack found");
  }
}

// The tag of a pack resource name, or empty when the name is no pack's.
Text PackTag(const Text& name) {
  // The exact length check also makes the fixed indexes up to 15 valid. "OBLANGPACK_DE_DE" gives
  // "de-DE"; the country keeps its case, so it has to be upper case already to match the language
  // table.
  if (name.size() != kPackNameLength || name.compare(0, kPackPrefixLength, kPackPrefix) != 0) {
    return Text();
  }
  // The separator between language and country is not looked at.
  return {Lowered(name[11]), Lowered(name[12]), u'-', name[14], name[15]};
}

// Clearing first means earlier selections are replaced, so no pack appears twice.
void AllPacks(const Context& ctx, std::vector<std::size_t>* selected) {
  selected->clear();
  for (std::size_t i = 0; i < ctx.Languages.AvailableLanguages.size(); ++i) selected->push_back(i);
}

}  // namespace

void FindLanguagePacks(Context& ctx) {
  LanguageState& languages = ctx.Languages;
  if (languages.PacksScanned) return;
  // Set before the loop, so a scan that finds nothing is not repeated either.
  languages.PacksScanned = true;
  for (const Text& name : ctx.os.resources.RcDataNames()) {
    const Text tag = PackTag(name);
    if (tag.empty()) continue;
    if (const auto index = FindLanguageIndex(tag)) {
      // Both lists grow together: the language index and the resource name of a pack share one
      // position. Packs whose tag is not in the language table are left out.
      languages.AvailableLanguages.push_back(static_cast<int>(*index));
      languages.PackResourceNames.push_back(name);
    }
  }
}

Text UserUiLanguageTag(const Context& ctx) {
  const std::uint32_t language = ctx.os.system.GetUserDefaultUILanguage();
  const auto name = ctx.os.system.GetLocaleInfo(language, platform::sys::kLocaleIso639LangName,
                                                kLocaleNameCapacity);
  const auto country = ctx.os.system.GetLocaleInfo(
      language, platform::sys::kLocaleIso3166CountryName, kLocaleNameCapacity);
  if (!name || !country) return Text();
  return *name + u"-" + *country;
}

int FindAvailableLanguage(Context& ctx, TextView text, std::size_t n) {
  FindLanguagePacks(ctx);
  const auto& available = ctx.Languages.AvailableLanguages;
  for (std::size_t position = 0; position < available.size(); ++position) {
    const TextView tag = LanguageRecordAt(static_cast<std::size_t>(available[position])).Tag;
    bool same = true;
    // Past its end a text reads as zero. Two texts that end together therefore match even when `n`
    // is larger, while a shorter one differs from a longer one.
    for (std::size_t i = 0; i < n && same; ++i) {
      const char16_t a = i < text.size() ? text[i] : u'\0';
      const char16_t b = i < tag.size() ? tag[i] : u'\0';
      same = a == b;
      if (same && a == u'\0') break;
    }
    if (same) return static_cast<int>(position);
  }
  return -1;
}

int DefaultLanguageIndex(Context& ctx) {
  const Text user = UserUiLanguageTag(ctx);
  // With packs de-DE and en-US, a user tag of "de-AT" fails on five characters and then matches
  // "de" on two. An empty user tag matches no pack and falls through to English.
  for (const auto& [text, n] :
       {std::pair<TextView, std::size_t>{user, 5}, {user, 2}, {u"en", 2}, {u"de", 2}}) {
    const int position = FindAvailableLanguage(ctx, text, n);
    if (position != -1) return position;
  }
  return 0;
}

Text AvailableLanguageTag(const Context& ctx, std::size_t position) {
  return LanguageRecordAt(static_cast<std::size_t>(ctx.Languages.AvailableLanguages[position])).Tag;
}

LanguageChoice ChooseLanguage(Context& ctx, std::int32_t configure_action) {
  // Stored before the dialog runs, because the dialog receives nothing but the context.
  ctx.Languages.DialogConfigureAction = configure_action;
  RequirePacks(ctx);
  return LanguageChoiceFor(ctx, RunWelcomeDialog(ctx));
}

LanguageChoice LanguageChoiceFor(Context& ctx, int dialog_result) {
  const auto position = static_cast<std::size_t>(dialog_result);
  // A position outside the list is no choice the user could have made.
  if (dialog_result < 0 || position >= ctx.Languages.AvailableLanguages.size()) {
    // The tag is read from position 0, so the list must not be empty even for a cancel.
    return {AvailableLanguageTag(ctx, 0), kAbortMarker};
  }
  return {AvailableLanguageTag(ctx, position),
          ResExportToFile(ctx, ctx.Languages.PackResourceNames[position])};
}

std::vector<Text> SelectRequestedLanguagePacks(Context& ctx, const std::vector<Text>& requested) {
  RequirePacks(ctx);
  const std::size_t count = ctx.Languages.AvailableLanguages.size();
  auto position_of = [&](const Text& tag) {
    for (std::size_t i = 0; i < count; ++i) {
      if (AvailableLanguageTag(ctx, i) == tag) return static_cast<int>(i);
    }
    return -1;
  };
  for (const Text& entry : requested) {
    if (entry == kAllLanguages || position_of(entry) != -1) continue;
    const ParentConsole console = AttachParentConsole(ctx);
    WriteConsole(ctx, console,
                 FormatText(u"\nSpecified Language \"%s\" is not supported!\n", {entry}));
    ReleaseParentConsole(ctx, console);
    ctx.os.process.Exit(exit_code::kDone);
  }

  std::vector<std::size_t> selected;
  if (requested.empty()) AllPacks(ctx, &selected);
  for (const Text& entry : requested) {
    if (entry == kAllLanguages) {
      AllPacks(ctx, &selected);
      break;
    }
    selected.push_back(static_cast<std::size_t>(position_of(entry)));
  }
  std::vector<Text> files;
  files.reserve(selected.size());
  for (std::size_t position : selected) {
    files.push_back(ResExportToFile(ctx, ctx.Languages.PackResourceNames[position]));
  }
  return files;
}

void RemoveLanguagePacks(const Context& ctx, int ui_level) {
  // The guard holds the UI level for the whole loop and puts the old one back when it leaves
  // scope.
  platform::ScopedInternalUi level(ctx.os.installer, ui_level);
  for (const char16_t* code : settings::kLanguagePackProductCodes) {
    const int state = ctx.os.installer.QueryProductState(code);
    if (state == platform::msi::kStateUnknown || state == platform::msi::kStateAbsent) continue;
    ctx.os.installer.ConfigureProduct(code, platform::msi::kInstallLevelDefault,
                                      platform::msi::kStateAbsent);
  }
}

void ListSupportedLanguages(Context& ctx) {
  RequirePacks(ctx);
  const ParentConsole console = AttachParentConsole(ctx);
  if (!console.available()) return;
  WriteConsole(ctx, console, u"\nSupported languages:\n");
  for (std::size_t i = 0; i < ctx.Languages.AvailableLanguages.size(); ++i) {
    WriteConsole(ctx, console, FormatText(u"- %s\n", {AvailableLanguageTag(ctx, i)}));
  }
  ReleaseParentConsole(ctx, console);
  ctx.os.process.Exit(exit_code::kDone);
}

}  // namespace ombrix
