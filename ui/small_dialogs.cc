#include "ui/small_dialogs.h"

#include "core/context.h"
#include "platform/dialogs.h"
#include "ui/dialog_language.h"
#include "ui/dialog_look.h"
#include "ui/language_table.h"
#include "ui/resource_ids.h"

namespace ombrix {

namespace {

using platform::DialogWindow;

constexpr char16_t kMainIcon[] = u"MAINICON";
constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;
constexpr std::uint32_t kMarqueeIntervalMs = 30;
constexpr std::uintptr_t kCloseTimer = 1;
constexpr std::uint32_t kCloseAfterMs = 3000;

class UacRetryDialog final : public platform::DialogController {
 public:
  explicit UacRetryDialog(Context& ctx) : ctx_(ctx) {}

  bool OnInit(DialogWindow& dialog) override {
    platform::Dialogs& dialogs = ctx_.os.dialogs;
    DialogObjects& gdi = ctx_.DialogGdi;
    const platform::WindowId heading = dialog.Control(IDC_UAC_HEADING);
    if (gdi.RetryHeadingFont == 0) {
      gdi.RetryHeadingFont = CreateDialogFont(dialogs, gdi, dialog, heading, kHeadingPoints);
    }
    if (gdi.RetryBodyFont == 0) {
      gdi.RetryBodyFont = CreateDialogFont(dialogs, gdi, dialog, heading, kBodyPoints);
    }
    SetMadeFont(dialog, heading, gdi.RetryHeadingFont);
    for (int id : {IDC_UAC_EXPLANATION, IDC_UAC_RETRY, IDC_UAC_CANCEL}) {
      SetMadeFont(dialog, dialog.Control(id), gdi.RetryBodyFont);
    }
    const Text& tag = ctx_.Languages.DialogLanguage;
    auto text = [&tag](TextId id) { return Text(LocalizedText(id, tag)); };
    dialog.SetText(dialog.Control(IDC_UAC_RETRY), text(TextId::Retry));
    dialog.SetText(dialog.Control(IDC_UAC_CANCEL), text(TextId::Cancel));
    dialog.SetText(heading, text(TextId::ConfirmInstallation));
    dialog.SetText(dialog.Control(IDC_UAC_EXPLANATION), text(TextId::UacRetryHint));
    dialog.SetText(dialog.Handle(), text(TextId::Title));
    return true;
  }

  void OnShowWindow(DialogWindow& dialog, bool /*shown*/) override {
    BringDialogToFront(ctx_.os.dialogs, dialog);
  }

  void OnCommand(DialogWindow& dialog, int id, int /*notification*/) override {
    if (id == IDC_UAC_CANCEL) dialog.End(-1);
    if (id == IDC_UAC_RETRY) dialog.End(IDC_UAC_RETRY);
  }

  platform::StaticColors OnStaticColors(DialogWindow& /*dialog*/, int id) override {
    platform::StaticColors colors;
    if (id == IDC_UAC_HEADING) colors.text = kHeadingColor;
    colors.hollow_background = id == IDC_UAC_HEADING || id == IDC_UAC_EXPLANATION;
    return colors;
  }

 private:
  Context& ctx_;
};

class StartingDialog final : public platform::DialogController {
 public:
  explicit StartingDialog(Context& ctx) : ctx_(ctx) {}

  bool OnInit(DialogWindow& dialog) override {
    platform::Dialogs& dialogs = ctx_.os.dialogs;
    dialog.SetIcon(platform::dlg::kBigIcon, dialogs.LoadIcon(kMainIcon, kLargeIconSize));
    dialog.SetIcon(platform::dlg::kSmallIcon, dialogs.LoadIcon(kMainIcon, kSmallIconSize));
    dialog.StartMarquee(dialog.Control(IDC_STARTING_PROGRESS), kMarqueeIntervalMs);
    const Text& tag = ctx_.Languages.DialogLanguage;
    dialog.SetText(dialog.Control(IDC_STARTING_MESSAGE),
                   Text(LocalizedText(TextId::StartingSoon, tag)));
    dialog.SetText(dialog.Handle(), Text(LocalizedText(TextId::Title, tag)));
    dialog.GreyCloseMenuItem();
    dialog.StartTimer(kCloseTimer, kCloseAfterMs);
    return true;
  }

  void OnShowWindow(DialogWindow& dialog, bool /*shown*/) override {
    BringDialogToFront(ctx_.os.dialogs, dialog);
  }

  void OnTimer(DialogWindow& dialog, std::uintptr_t id) override {
    if (id != kCloseTimer) return;
    dialog.StopTimer(kCloseTimer);
    dialog.PostCommand(platform::dlg::kIdOk);
  }

  // Only OK ends it: the timer's posted command or Enter. Escape sends
  // IDCANCEL, which is ignored, so the user cannot stop the relaunch here.
  void OnCommand(DialogWindow& dialog, int id, int /*notification*/) override {
    if (id == platform::dlg::kIdOk) dialog.End(platform::dlg::kIdOk);
  }

 private:
  Context& ctx_;
};

}  // namespace

int ShowUacRetryDialog(Context& ctx) {
  // Set before the dialog is created, so that a dialog that cannot be
  // created still leaves the language for the help page.
  UpdateDialogLanguage(ctx);
  UacRetryDialog dialog(ctx);
  return static_cast<int>(RunStubDialog(ctx.os.dialogs, ctx.DialogGdi, IDD_UAC_RETRY, dialog));
}

int ShowStartingDialog(Context& ctx) {
  UpdateDialogLanguage(ctx);
  StartingDialog dialog(ctx);
  return static_cast<int>(RunStubDialog(ctx.os.dialogs, ctx.DialogGdi, IDD_STARTING, dialog));
}

}  // namespace ombrix
