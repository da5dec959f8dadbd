#include "ui/dialog_look.h"

#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "ui/small_dialogs.h"
#include "ui/welcome_dialog.h"

namespace ombrix {
namespace {

using fake::Click;
using fake::FakeDialogs;
using fake::Wait;
using test::DialogRun;

constexpr std::uint32_t kDialogClasses =
    platform::dlg::kIccUserExClasses | platform::dlg::kIccProgressClass;

// The language list's and the progress bar's classes are registered once,
// before the first dialog exists, whichever dialog comes first.
TEST(DialogLookTest, ControlClassesRegisteredOnceBeforeTheFirstDialog) {
  DialogRun run({u"OBLANGPACK_DE_DE", u"OBLANGPACK_EN_US"});
  run.Script({Wait(3000)});
  run.Script({Click(IDC_UAC_RETRY)});
  run.Script({Click(IDC_WELCOME_NEXT)});
  EXPECT_EQ(ShowStartingDialog(run.ctx), 1);
  EXPECT_EQ(ShowUacRetryDialog(run.ctx), IDC_UAC_RETRY);
  EXPECT_EQ(RunWelcomeDialog(run.ctx), 1);
  const FakeDialogs& d = run.fake.dialogs;
  EXPECT_EQ(d.common_controls, std::vector<std::uint32_t>{kDialogClasses});
  EXPECT_EQ(d.classes_at_run, std::vector<std::uint32_t>(3, kDialogClasses));
}

// Both dialogs with fonts of their own make them in every script's
// character set: "Segoe UI" where the system has it, else the dialog face
// at the same heights. The face is looked up once for the process.
TEST(DialogLookTest, FontFaceAndCharacterSetBySystem) {
  const struct {
    std::set<Text> faces;
    int dpi;
    const char16_t* face;
    std::int32_t heading, body;
  } cases[] = {
      {{u"Segoe UI", u"MS Shell Dlg 2", u"Tahoma"}, 96, u"Segoe UI", -16, -11},
      {{u"MS Shell Dlg 2", u"Tahoma"}, 96, u"MS Shell Dlg 2", -16, -11},
      {{u"MS Shell Dlg 2", u"Tahoma"}, 120, u"MS Shell Dlg 2", -20, -14},
      // Not even the dialog face enumerates: it is asked for all the same,
      // and the font mapper finds the nearest.
      {{}, 96, u"MS Shell Dlg 2", -16, -11},
  };
  for (const auto& c : cases) {
    DialogRun run({u"OBLANGPACK_JA_JP", u"OBLANGPACK_EN_US"});
    run.fake.dialogs.installed_faces = c.faces;
    run.fake.dialogs.dpi = c.dpi;
    run.Script({Click(IDC_WELCOME_NEXT)});
    run.Script({Click(IDC_UAC_RETRY)});
    RunWelcomeDialog(run.ctx);
    const FakeDialogs& d = run.fake.dialogs;
    const auto welcome_font = [&d](int id) { return d.fonts.at(d.ControlWindow(id).font); };
    const FakeDialogs::Font welcome_heading = welcome_font(IDC_WELCOME_HEADING);
    const FakeDialogs::Font welcome_body = welcome_font(IDC_LANGUAGE_CHOICE);
    ShowUacRetryDialog(run.ctx);
    const FakeDialogs::Font retry_heading = welcome_font(IDC_UAC_HEADING);
    const FakeDialogs::Font retry_body = welcome_font(IDC_UAC_RETRY);
    for (const auto& [font, height] : {std::pair{welcome_heading, c.heading},
                                       {welcome_body, c.body},
                                       {retry_heading, c.heading},
                                       {retry_body, c.body}}) {
      EXPECT_EQ(font.face, c.face) << c.dpi << " " << c.faces.size();
      EXPECT_EQ(font.charset, platform::dlg::kDefaultCharset);
      EXPECT_EQ(font.height, height) << c.dpi;
    }
    std::size_t lookups = 0;
    for (const auto& call : run.fake.seam.calls()) {
      lookups += std::string(call.method) == "Dialogs::FontFaceInstalled" ? 1 : 0;
    }
    EXPECT_EQ(lookups, 1u);
  }
}

// A font that cannot be made leaves the control with the dialog's font, and
// every text and the language list are there all the same.
TEST(DialogLookTest, FontThatCannotBeMadeKeepsTheDialogFont) {
  DialogRun run({u"OBLANGPACK_KO_KR", u"OBLANGPACK_EN_US"});
  run.fake.seam.FailEvery("Dialogs::CreateFont");
  bool font_set = false;
  run.Script({fake::Inspect([&] {
                for (const auto& [handle, window] : run.fake.dialogs.windows) {
                  font_set = font_set || window.font != 0;
                }
              }),
              Click(IDC_WELCOME_NEXT)});
  EXPECT_EQ(RunWelcomeDialog(run.ctx), 0);  // English, the user's language
  const FakeDialogs& d = run.fake.dialogs;
  EXPECT_FALSE(font_set);
  EXPECT_EQ(d.ControlWindow(IDC_LANGUAGE_CHOICE).items.size(), 2u);
  EXPECT_EQ(d.ControlWindow(IDC_LANGUAGE_CHOICE).items[1].text, u"한국어");
  EXPECT_FALSE(d.ControlWindow(IDC_LANGUAGE_LABEL).text.empty());
  EXPECT_FALSE(d.ControlWindow(IDC_WELCOME_NEXT).text.empty());
}

}  // namespace
}  // namespace ombrix
