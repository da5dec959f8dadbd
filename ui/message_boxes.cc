#include "ui/message_boxes.h"

#include "core/context.h"
#include "install/installed_version.h"
#include "ombrix/build_settings.h"
#include "ui/dialog_language.h"
#include "ui/language_table.h"

namespace ombrix {

namespace {

namespace mb = platform::mb;

// Untranslated: the caption of the version and restart messages and their
// argument.
constexpr char16_t kProductName[] = u"Ombrix Kelvane";
// The messages are formatted into buffers of this many characters,
// terminator included.
constexpr std::size_t kMessageCapacity = 4096;

enum VersionMessageKind { kNewerInstalled = 0, kOtherInstalled = 1, kSameInstalled = 2 };

Text Limited(Text text) {
  if (text.size() >= kMessageCapacity) text.resize(kMessageCapacity - 1);
  return text;
}

int ShowProductMessage(const Context& ctx, const Text& text, std::uint32_t flags) {
  return ctx.os.ui.MessageBox(0, Limited(text), kProductName, flags);
}

}  // namespace

int AskRestartForPendingSetup(Context& ctx) {
  const Text tag = PreselectedLanguageTag(ctx);
  return ShowProductMessage(
      ctx, FormatText(LocalizedText(TextId::OtherSetupPending, tag), {kProductName}),
      mb::kYesNo | mb::kIconWarning);
}

int ShowInstalledVersionMessage(Context& ctx, const Text& product_code, int kind) {
  const Text tag = PreselectedLanguageTag(ctx);
  Text installed_version;
  QueryInstalledVersion(ctx, product_code, &installed_version);
  const TextView this_version = settings::kProductVersionText;
  switch (kind) {
    case kNewerInstalled:
      return ShowProductMessage(ctx,
                                FormatText(LocalizedText(TextId::NewerVersionInstalled, tag),
                                           {kProductName, this_version, kProductName}),
                                mb::kOk | mb::kIconInformation);
    case kOtherInstalled:
      return ShowProductMessage(
          ctx,
          FormatText(LocalizedText(TextId::OtherVersionInstalled, tag),
                     {kProductName, installed_version, kProductName, this_version, kProductName}),
          mb::kYesNo | mb::kIconQuestion);
    case kSameInstalled:
      return ShowProductMessage(ctx,
                                FormatText(LocalizedText(TextId::SameVersionInstalled, tag),
                                           {kProductName, kProductName}),
                                mb::kYesNo | mb::kIconQuestion);
    default:
      return mb::kIdYes;
  }
}

void ShowAdminRightsRequired(Context& ctx) {
  const Text& tag = UpdateDialogLanguage(ctx);
  ctx.os.ui.MessageBox(0, Text(LocalizedText(TextId::AdminRightsRequired, tag)),
                       Text(LocalizedText(TextId::Title, tag)), mb::kOk | mb::kIconError);
}

}  // namespace ombrix
