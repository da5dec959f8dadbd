#include "ui/welcome_dialog.h"

#include <algorithm>

#include "core/context.h"
#include "core/installed_product.h"
#include "links/pages.h"
#include "platform/dialogs.h"
#include "ui/dialog_language.h"
#include "ui/dialog_look.h"
#include "ui/language_packs.h"
#include "ui/language_table.h"
#include "ui/resource_ids.h"

namespace ombrix {

namespace {

using platform::DialogWindow;
using platform::WindowId;

constexpr int kFlagWidth = 16;
constexpr int kFlagHeight = 14;
constexpr int kFlagCapacity = 15;
constexpr std::uint32_t kNoticeTextCapacity = 2048;
constexpr std::size_t kReturnParagraphCapacity = 2048;
constexpr platform::Color kNoticeFill = platform::Rgb(255, 255, 192);
constexpr platform::Color kNoticeBorder = platform::Rgb(248, 236, 69);

class WelcomeDialog final : public platform::DialogController {
 public:
  explicit WelcomeDialog(Context& ctx) : ctx_(ctx), dialogs_(ctx.os.dialogs) {}

  bool OnInit(DialogWindow& dialog) override {
    Layout(dialog);
    // A screen reader names the list by the static just above it in
    // z-order; the label is no tab stop, so the tab order stays.
    dialog.PlaceBefore(dialog.Control(IDC_LANGUAGE_LABEL), dialog.Control(IDC_LANGUAGE_CHOICE));
    if (ctx_.Languages.DialogConfigureAction == kActionEarlierGeneration) SetUpNotice(dialog);
    FillLanguages(dialog);
    SetFonts(dialog);
    SetTexts(dialog, PreselectedTag());
    return true;
  }

  void OnShowWindow(DialogWindow& dialog, bool /*shown*/) override {
    BringDialogToFront(dialogs_, dialog);
  }

  void OnCommand(DialogWindow& dialog, int id, int notification) override {
    if (id == IDC_WELCOME_NEXT) {
      ctx_.Languages.CustomInstallation = dialog.IsChecked(IDC_CUSTOM_INSTALLATION);
      dialog.End(dialog.ComboSelection(dialog.Control(IDC_LANGUAGE_CHOICE)));
    } else if (id == platform::dlg::kIdCancel) {
      // Asked in the preselected language even after another one was chosen.
      if (ConfirmCancel(ctx_, PreselectedTag(), dialog.Handle()) > 0) dialog.End(-1);
    } else if (id == IDC_LANGUAGE_CHOICE && notification == platform::dlg::kComboSelectionChange) {
      const int chosen = dialog.ComboSelection(dialog.Control(IDC_LANGUAGE_CHOICE));
      if (chosen < 0) return;
      SetTexts(dialog, AvailableLanguageTag(ctx_, static_cast<std::size_t>(chosen)));
      // Background, headings and the painted notice all change language.
      dialog.Redraw();
    } else if (id == IDC_LANGUAGE_CHOICE && notification == platform::dlg::kComboCloseUp) {
      dialog.SetFocus(dialog.Control(IDC_WELCOME_NEXT));
    }
  }

  platform::StaticColors OnStaticColors(DialogWindow& /*dialog*/, int id) override {
    platform::StaticColors colors;
    switch (id) {
      case IDC_WELCOME_HEADING:
      case IDC_WELCOME_HEADING_UPPER:
        colors.text = kHeadingColor;
        colors.hollow_background = true;
        break;
      case IDC_RECOMMENDATION:
      case IDC_RECOMMENDATION_UPPER:
      case IDC_LANGUAGE_LABEL:
        colors.hollow_background = true;
        break;
      default:
        break;
    }
    return colors;
  }

  bool OnDrawItem(DialogWindow& dialog, int id, platform::DrawSurface& surface) override {
    if (id != IDC_NOTICE_FRAME) return false;
    DialogObjects& gdi = ctx_.DialogGdi;
    if (gdi.NoticeBrush == 0) gdi.NoticeBrush = dialogs_.CreateSolidBrush(kNoticeFill);
    if (gdi.NoticePen == 0) gdi.NoticePen = dialogs_.CreatePen(1, kNoticeBorder);
    surface.Rectangle(gdi.NoticeBrush, gdi.NoticePen, surface.ItemArea());
    if (notice_text_ != 0) {
      const WindowId frame = dialog.Control(IDC_NOTICE_FRAME);
      platform::Rect area = dialog.WindowRectIn(notice_text_, frame);
      // The holder is two lines high, too little for the longer translations
      // (Russian, Polish): the text may run on down to the frame's lower
      // edge, keeping the same margin there as above.
      area.bottom = std::max(area.bottom, surface.ItemArea().bottom - area.top);
      const Text text = dialog.GetText(notice_text_, kNoticeTextCapacity);
      surface.SetTransparentBackground();
      surface.DrawText(text, area, platform::dlg::kDrawWordBreak | platform::dlg::kDrawNoPrefix);
    }
    return true;
  }

 private:
  Text PreselectedTag() { return PreselectedLanguageTag(ctx_); }

  void Layout(DialogWindow& dialog) {
    const bool language_row = ctx_.Languages.AvailableLanguages.size() >= 2;
    const int hidden_with_row[] = {IDC_WELCOME_HEADING_UPPER, IDC_RECOMMENDATION_UPPER};
    const int hidden_without_row[] = {IDC_WELCOME_HEADING, IDC_RECOMMENDATION, IDC_LANGUAGE_CHOICE,
                                      IDC_LANGUAGE_LABEL};
    if (language_row) {
      for (int id : hidden_with_row) dialog.Show(dialog.Control(id), false);
    } else {
      for (int id : hidden_without_row) dialog.Show(dialog.Control(id), false);
    }
  }

  // The sign and the text holder move into the frame with their
  // coordinates, which then count from the frame's corner.
  void SetUpNotice(DialogWindow& dialog) {
    const WindowId frame = dialog.Control(IDC_NOTICE_FRAME);
    const WindowId sign = dialog.Control(IDC_NOTICE_SIGN);
    const WindowId text = dialog.Control(IDC_NOTICE_TEXT);
    dialog.Show(sign, true);
    dialog.Show(frame, true);
    dialog.SetParent(sign, frame);
    dialog.SetParent(text, frame);
    notice_text_ = text;
  }

  void FillLanguages(DialogWindow& dialog) {
    const platform::GdiObject flags = dialogs_.CreateImageList(
        kFlagWidth, kFlagHeight, platform::dlg::kImageListColor24, kFlagCapacity, 0);
    const WindowId combo = dialog.Control(IDC_LANGUAGE_CHOICE);
    const auto& available = ctx_.Languages.AvailableLanguages;
    for (std::size_t i = 0; i < available.size(); ++i) {
      const LanguageRecord& record = LanguageRecordAt(static_cast<std::size_t>(available[i]));
      const int position = static_cast<int>(i);
      dialog.ComboInsertItem(combo, position, record.NativeName, position, position);
      dialogs_.ImageListAddBitmap(flags, record.FlagBitmap);
    }
    dialog.ComboSetImageList(combo, flags);
    dialog.ComboSelect(combo, DefaultLanguageIndex(ctx_));
  }

  void SetFonts(DialogWindow& dialog) {
    const WindowId combo = dialog.Control(IDC_LANGUAGE_CHOICE);
    DialogObjects& gdi = ctx_.DialogGdi;
    const platform::GdiObject heading =
        CreateDialogFont(dialogs_, gdi, dialog, combo, kHeadingPoints);
    const platform::GdiObject body = CreateDialogFont(dialogs_, gdi, dialog, combo, kBodyPoints);
    for (int id : {IDC_WELCOME_HEADING, IDC_WELCOME_HEADING_UPPER}) {
      SetMadeFont(dialog, dialog.Control(id), heading);
    }
    for (int id : {IDC_RECOMMENDATION, IDC_RECOMMENDATION_UPPER, IDC_LANGUAGE_CHOICE,
                   IDC_WELCOME_NEXT, IDC_CUSTOM_INSTALLATION, IDC_LANGUAGE_LABEL}) {
      SetMadeFont(dialog, dialog.Control(id), body);
    }
  }

  void SetTexts(DialogWindow& dialog, const Text& tag) {
    auto text = [&tag](TextId id) { return Text(LocalizedText(id, tag)); };
    dialog.SetText(dialog.Control(IDC_WELCOME_NEXT), text(TextId::Next) + u" >");
    dialog.SetText(dialog.Control(IDC_CUSTOM_INSTALLATION), text(TextId::CustomInstallation));
    dialog.SetText(dialog.Control(IDC_WELCOME_HEADING), text(TextId::Welcome));
    dialog.SetText(dialog.Control(IDC_WELCOME_HEADING_UPPER), text(TextId::Welcome));
    dialog.SetText(dialog.Control(IDC_RECOMMENDATION), text(TextId::Recommendation));
    dialog.SetText(dialog.Control(IDC_RECOMMENDATION_UPPER), text(TextId::Recommendation));
    dialog.SetText(dialog.Control(IDC_LANGUAGE_LABEL), text(TextId::LanguageLabel));
    dialog.SetText(dialog.Handle(), text(TextId::Title));
    if (notice_text_ != 0) {
      const Text notice = text(TextId::AutoRemovalNotice);
      dialog.SetText(notice_text_, notice);
      // The frame paints the holder's text; its own is what a screen
      // reader reads, as an owner-drawn static shows none of it.
      dialog.SetText(dialog.Control(IDC_NOTICE_FRAME), notice);
    }
  }

  Context& ctx_;
  platform::Dialogs& dialogs_;
  // The notice's text holder once it sits in the frame.
  WindowId notice_text_ = 0;
};

}  // namespace

int RunWelcomeDialog(Context& ctx) {
  FindLanguagePacks(ctx);
  WelcomeDialog dialog(ctx);
  return static_cast<int>(RunStubDialog(ctx.os.dialogs, ctx.DialogGdi, IDD_WELCOME, dialog));
}

int ConfirmCancel(Context& ctx, const Text& tag, platform::WindowId dialog) {
  Text question(LocalizedText(TextId::CancelConfirmation, tag));
  const std::uint32_t major = ctx.Installed.InstalledMajorVersion;
  if (major == kMajor2010 || major == kMajor2011) {
    const TextId previous = major == kMajor2010 ? TextId::ProductName2010 : TextId::ProductName2011;
    Text paragraph =
        FormatText(LocalizedText(TextId::ReturnToPrevious, tag), {LocalizedText(previous, tag)});
    // The paragraph's buffer holds 2048 characters with the terminator.
    if (paragraph.size() >= kReturnParagraphCapacity) {
      paragraph.resize(kReturnParagraphCapacity - 1);
    }
    question += u"\n\n" + paragraph;
  }
  const int answer = ctx.os.ui.MessageBox(dialog, question, Text(LocalizedText(TextId::Title, tag)),
                                          platform::mb::kYesNo | platform::mb::kIconQuestion);
  if (answer != platform::mb::kIdYes) return -1;
  OpenUpgradeCancelPage(ctx, false);
  return 1;
}

}  // namespace ombrix
