#include "ui/welcome_dialog.h"

#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "ombrix/build_settings.h"
#include "ui/language_table.h"

namespace ombrix {
namespace {

using fake::Click;
using fake::CloseBox;
using fake::CloseUp;
using fake::Escape;
using fake::FakeDialogs;
using fake::Inspect;
using fake::Paint;
using fake::QueryColors;
using fake::Select;
using fake::Tick;
using test::DialogRun;

constexpr const char16_t* kThreePacks[] = {u"OBLANGPACK_DE_DE", u"OBLANGPACK_EN_US",
                                           u"OBLANGPACK_FR_FR"};

struct WelcomeDialogTest : testing::Test {
  WelcomeDialogTest() { run.ShowDesktop(); }

  DialogRun run{{kThreePacks[0], kThreePacks[1], kThreePacks[2]}};
  FakeDialogs& dialogs = run.fake.dialogs;

  int Run(std::vector<fake::UserAction> actions) {
    run.Script(std::move(actions));
    return RunWelcomeDialog(run.ctx);
  }
  const Text& TextOf(int id) const { return dialogs.ControlWindow(id).text; }
  bool Visible(int id) const { return dialogs.ControlWindow(id).visible; }
  Text Localized(TextId id, const char16_t* tag) const { return Text(LocalizedText(id, tag)); }
};

// Two or more packs show the language row with the lower heading; one pack
// hides the row and uses the upper heading, and Next gives position 0.
TEST_F(WelcomeDialogTest, LayoutByNumberOfLanguages) {
  EXPECT_EQ(Run({Click(IDC_WELCOME_NEXT)}), 1);  // en-US is preselected
  DialogRun two({kThreePacks[0], kThreePacks[1]});
  two.Script({Click(IDC_WELCOME_NEXT)});
  EXPECT_EQ(RunWelcomeDialog(two.ctx), 1);
  for (const FakeDialogs* shown : {&dialogs, &two.fake.dialogs}) {
    for (int id :
         {IDC_WELCOME_HEADING, IDC_RECOMMENDATION, IDC_LANGUAGE_CHOICE, IDC_LANGUAGE_LABEL}) {
      EXPECT_TRUE(shown->ControlWindow(id).visible) << id;
    }
    EXPECT_FALSE(shown->ControlWindow(IDC_WELCOME_HEADING_UPPER).visible);
    EXPECT_FALSE(shown->ControlWindow(IDC_RECOMMENDATION_UPPER).visible);
  }

  DialogRun single({u"OBLANGPACK_ES_ES"});
  single.Script({Click(IDC_WELCOME_NEXT)});
  EXPECT_EQ(RunWelcomeDialog(single.ctx), 0);
  const FakeDialogs& one = single.fake.dialogs;
  for (int id :
       {IDC_WELCOME_HEADING, IDC_RECOMMENDATION, IDC_LANGUAGE_CHOICE, IDC_LANGUAGE_LABEL}) {
    EXPECT_FALSE(one.ControlWindow(id).visible) << id;
  }
  EXPECT_TRUE(one.ControlWindow(IDC_WELCOME_HEADING_UPPER).visible);
  EXPECT_TRUE(one.ControlWindow(IDC_RECOMMENDATION_UPPER).visible);
  EXPECT_EQ(one.ControlWindow(IDC_WELCOME_HEADING_UPPER).text,
            Text(LocalizedText(TextId::Welcome, u"es-ES")));
}

// The drop-down lists the carried packs by native name, image i beside item
// i from an image list of 16 x 14 flags, with the preselected pack chosen.
TEST_F(WelcomeDialogTest, DropDownHoldsNativeNamesAndFlags) {
  DialogRun japanese({u"OBLANGPACK_DE_DE", u"OBLANGPACK_EN_US", u"OBLANGPACK_JA_JP"}, 0x0411,
                     {u"ja", u"JP"});
  japanese.Script({Click(IDC_WELCOME_NEXT)});
  EXPECT_EQ(RunWelcomeDialog(japanese.ctx), 2);
  const FakeDialogs& d = japanese.fake.dialogs;
  const auto& combo = d.ControlWindow(IDC_LANGUAGE_CHOICE);
  ASSERT_EQ(combo.items.size(), 3u);
  const Text names[] = {u"Deutsch", u"English", u"日本語"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(combo.items[i].text, names[i]);
    EXPECT_EQ(combo.items[i].image, i);
    EXPECT_EQ(combo.items[i].selected_image, i);
  }
  EXPECT_EQ(combo.selection, 2);
  const auto& list = d.image_lists.at(combo.image_list);
  EXPECT_EQ(list.width, 16);
  EXPECT_EQ(list.height, 14);
  EXPECT_EQ(list.flags, platform::dlg::kImageListColor24);
  EXPECT_EQ(list.initial, 15);
  EXPECT_EQ(list.grow, 0);
  EXPECT_EQ(list.bitmaps, (std::vector<int>{IDB_FLAG_DE_DE, IDB_FLAG_EN_US, IDB_FLAG_JA_JP}));
}

// What a screen reader reads: the list's label sits just above the list in
// z-order, everything else keeps the template's order (and with it the tab
// order), and the notice frame carries the notice as its own text in the
// language shown. Without the notice the frame has no text.
TEST_F(WelcomeDialogTest, NamesForAScreenReader) {
  run.ctx.Languages.DialogConfigureAction = kActionEarlierGeneration;
  const std::vector<int> order = {
      IDC_BACKGROUND,           IDC_WELCOME_NEXT,    IDC_LANGUAGE_LABEL, IDC_LANGUAGE_CHOICE,
      IDC_CUSTOM_INSTALLATION,  IDC_WELCOME_HEADING, IDC_RECOMMENDATION, IDC_WELCOME_HEADING_UPPER,
      IDC_RECOMMENDATION_UPPER, IDC_NOTICE_FRAME};
  auto expect_notice = [this](const char16_t* tag) {
    EXPECT_EQ(TextOf(IDC_NOTICE_FRAME), Localized(TextId::AutoRemovalNotice, tag));
    EXPECT_EQ(TextOf(IDC_NOTICE_TEXT), TextOf(IDC_NOTICE_FRAME));
  };
  Run({Inspect([&] {
         EXPECT_EQ(dialogs.ZOrderIds(dialogs.DialogHandle()), order);
         expect_notice(u"en-US");
       }),
       Select(IDC_LANGUAGE_CHOICE, 0), Inspect([&] { expect_notice(u"de-DE"); }),
       Click(IDC_WELCOME_NEXT)});

  DialogRun plain({kThreePacks[0], kThreePacks[1]});
  plain.Script({Click(IDC_WELCOME_NEXT)});
  RunWelcomeDialog(plain.ctx);
  EXPECT_TRUE(plain.fake.dialogs.ControlWindow(IDC_NOTICE_FRAME).text.empty());
}

// Heading and body fonts are "Segoe UI" sized for the drop-down's dpi; the
// notice keeps the dialog's font.
TEST_F(WelcomeDialogTest, FontsFollowTheScreenDpi) {
  const struct {
    int dpi;
    std::int32_t heading, body;
  } cases[] = {{96, -16, -11}, {120, -20, -14}, {144, -24, -16}};
  for (const auto& c : cases) {
    DialogRun r({kThreePacks[0], kThreePacks[1]});
    r.fake.dialogs.dpi = c.dpi;
    r.Script({Click(IDC_WELCOME_NEXT)});
    RunWelcomeDialog(r.ctx);
    const FakeDialogs& d = r.fake.dialogs;
    auto font_of = [&d](int id) { return d.fonts.at(d.ControlWindow(id).font); };
    for (int id : {IDC_WELCOME_HEADING, IDC_WELCOME_HEADING_UPPER}) {
      EXPECT_EQ(font_of(id).height, c.heading) << c.dpi << " " << id;
      EXPECT_EQ(font_of(id).face, u"Segoe UI");
    }
    for (int id : {IDC_RECOMMENDATION, IDC_RECOMMENDATION_UPPER, IDC_LANGUAGE_CHOICE,
                   IDC_WELCOME_NEXT, IDC_CUSTOM_INSTALLATION, IDC_LANGUAGE_LABEL}) {
      EXPECT_EQ(font_of(id).height, c.body) << c.dpi << " " << id;
    }
    EXPECT_EQ(d.ControlWindow(IDC_NOTICE_TEXT).font, 0u);
    EXPECT_EQ(d.ControlWindow(IDC_NOTICE_FRAME).font, 0u);
  }
}

// Choosing another language changes every text and the caption and repaints
// the dialog, a change to no selection does neither; the cancel question
// still speaks the preselected language, and No leaves the dialog as it was.
TEST_F(WelcomeDialogTest, TextsFollowTheChoiceButTheCancelQuestionDoesNot) {
  run.ctx.Languages.DialogConfigureAction = kActionEarlierGeneration;
  run.fake.ui.answers = {platform::mb::kIdNo, platform::mb::kIdNo};
  auto expect_texts = [this](const char16_t* tag) {
    EXPECT_EQ(dialogs.DialogWindowState().text, Localized(TextId::Title, tag));
    EXPECT_EQ(TextOf(IDC_WELCOME_NEXT), Localized(TextId::Next, tag) + u" >");
    EXPECT_EQ(TextOf(IDC_CUSTOM_INSTALLATION), Localized(TextId::CustomInstallation, tag));
    EXPECT_EQ(TextOf(IDC_WELCOME_HEADING), Localized(TextId::Welcome, tag));
    EXPECT_EQ(TextOf(IDC_WELCOME_HEADING_UPPER), Localized(TextId::Welcome, tag));
    EXPECT_EQ(TextOf(IDC_RECOMMENDATION), Localized(TextId::Recommendation, tag));
    EXPECT_EQ(TextOf(IDC_RECOMMENDATION_UPPER), Localized(TextId::Recommendation, tag));
    EXPECT_EQ(TextOf(IDC_LANGUAGE_LABEL), Localized(TextId::LanguageLabel, tag));
    EXPECT_EQ(TextOf(IDC_NOTICE_TEXT), Localized(TextId::AutoRemovalNotice, tag));
  };
  const int result = Run({
      Inspect([&] {
        expect_texts(u"en-US");
        EXPECT_EQ(TextOf(IDC_WELCOME_NEXT), u"Next >");
        EXPECT_EQ(dialogs.redraws, 0);
      }),
      Select(IDC_LANGUAGE_CHOICE, 2),
      Inspect([&] {
        expect_texts(u"fr-FR");
        EXPECT_EQ(dialogs.redraws, 1);
      }),
      // A change that leaves nothing selected changes nothing.
      Select(IDC_LANGUAGE_CHOICE, -1),
      Inspect([&] {
        expect_texts(u"fr-FR");
        EXPECT_EQ(dialogs.redraws, 1);
      }),
      Select(IDC_LANGUAGE_CHOICE, 2),
      Tick(IDC_CUSTOM_INSTALLATION),
      Escape(),
      CloseBox(),
      Inspect([&] {
        expect_texts(u"fr-FR");
        EXPECT_EQ(dialogs.ControlWindow(IDC_LANGUAGE_CHOICE).selection, 2);
        EXPECT_TRUE(dialogs.ControlWindow(IDC_CUSTOM_INSTALLATION).checked);
      }),
      Click(IDC_WELCOME_NEXT),
  });
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(run.ctx.Languages.CustomInstallation);
  ASSERT_EQ(run.fake.ui.boxes.size(), 2u);
  for (const auto& box : run.fake.ui.boxes) {
    EXPECT_EQ(box.owner, dialogs.DialogHandle());
    EXPECT_EQ(box.text, Localized(TextId::CancelConfirmation, u"en-US"));
    EXPECT_EQ(box.caption, u"Ombrix Kelvane 2012 Installation");
    EXPECT_EQ(box.flags, platform::mb::kYesNo | platform::mb::kIconQuestion);
  }
  EXPECT_TRUE(run.fake.shell.desktop_shell_executions.empty());
}

// Yes to the cancel question ends the dialog with -1 after the
// cancelled-upgrade page (without version), and the custom-installation flag
// stays false whatever the box showed.
TEST_F(WelcomeDialogTest, ConfirmedCancelEndsWithMinusOne) {
  run.ctx.Installed.InstalledMajorVersion = kMajor2011;
  run.fake.ui.answers = {platform::mb::kIdYes};
  EXPECT_EQ(Run({Tick(IDC_CUSTOM_INSTALLATION), Escape()}), -1);
  EXPECT_FALSE(run.ctx.Languages.CustomInstallation);
  ASSERT_EQ(run.fake.shell.desktop_shell_executions.size(), 1u);
  const Text link = run.fake.shell.desktop_shell_executions[0].file;
  EXPECT_EQ(
      link.rfind(Text(settings::kLinkHost) + u"/link/?target=cancelationduringupgrade&os_", 0), 0u)
      << Utf8FromText(link);
}

// The cancel question adds the return paragraph for an installed 2010 or
// 2011 product only, after an empty line.
TEST_F(WelcomeDialogTest, CancelQuestionNamesTheEarlierProduct) {
  const Text question = u"Are you sure you want to cancel the installation of Ombrix Kelvane 2012?";
  auto paragraph = [](const char16_t* year) {
    return Text(u"\n\nYou can easily return to Ombrix Kelvane ") + year +
           u" at a later stage by reinstalling it.\nOmbrix Kelvane 2012 includes all the "
           u"functions of the previous version plus some additional brand new functions.";
  };
  const struct {
    std::uint32_t major;
    Text text;
  } cases[] = {{0, question},
               {8, question},
               {9, question + paragraph(u"2010")},
               {10, question + paragraph(u"2011")},
               {11, question},
               {12, question}};
  for (const auto& c : cases) {
    DialogRun r({kThreePacks[1]});
    r.ctx.Installed.InstalledMajorVersion = c.major;
    EXPECT_EQ(ConfirmCancel(r.ctx, u"en-US", 0x77), -1);
    ASSERT_EQ(r.fake.ui.boxes.size(), 1u);
    EXPECT_EQ(r.fake.ui.boxes[0].text, c.text) << c.major;
    EXPECT_EQ(r.fake.ui.boxes[0].owner, 0x77u);
  }
}

// For an upgrade the sign and the text holder move into the visible frame,
// the holder stays hidden and the frame paints the notice in its place.
TEST_F(WelcomeDialogTest, UpgradeNoticeIsPaintedInTheFrame) {
  run.ctx.Languages.DialogConfigureAction = kActionEarlierGeneration;
  EXPECT_EQ(Run({Paint(IDC_NOTICE_FRAME), Select(IDC_LANGUAGE_CHOICE, 0), Paint(IDC_NOTICE_FRAME),
                 Click(IDC_WELCOME_NEXT)}),
            0);
  const platform::WindowId frame = dialogs.ControlHandle(IDC_NOTICE_FRAME);
  EXPECT_TRUE(Visible(IDC_NOTICE_FRAME));
  EXPECT_TRUE(Visible(IDC_NOTICE_SIGN));
  EXPECT_FALSE(Visible(IDC_NOTICE_TEXT));
  EXPECT_EQ(dialogs.ControlWindow(IDC_NOTICE_SIGN).parent, frame);
  EXPECT_EQ(dialogs.ControlWindow(IDC_NOTICE_TEXT).parent, frame);

  ASSERT_EQ(dialogs.paints.size(), 2u);
  const char16_t* tags[] = {u"en-US", u"de-DE"};
  for (int i = 0; i < 2; ++i) {
    const auto& ops = dialogs.paints[i];
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, FakeDialogs::DrawOp::kRectangle);
    EXPECT_EQ(ops[0].area, (platform::Rect{0, 0, 190, 45}));
    EXPECT_EQ(dialogs.brushes.at(ops[0].brush), platform::Rgb(255, 255, 192));
    EXPECT_EQ(dialogs.pens.at(ops[0].pen), std::make_pair(1, platform::Rgb(248, 236, 69)));
    EXPECT_EQ(ops[1].kind, FakeDialogs::DrawOp::kTransparent);
    EXPECT_EQ(ops[2].kind, FakeDialogs::DrawOp::kText);
    EXPECT_EQ(ops[2].text, Localized(TextId::AutoRemovalNotice, tags[i]));
    // The holder's place, reaching down to the frame's lower margin.
    EXPECT_EQ(ops[2].area, (platform::Rect{30, 5, 185, 40}));
    EXPECT_EQ(ops[2].format, platform::dlg::kDrawWordBreak | platform::dlg::kDrawNoPrefix);
  }
  // The brush and pen are made once and kept.
  EXPECT_EQ(dialogs.brushes.size(), 1u);
  EXPECT_EQ(dialogs.pens.size(), 1u);
}

// Any other action leaves frame and sign hidden, and a paint of the frame
// draws no notice text.
TEST_F(WelcomeDialogTest, NoNoticeOutsideAnUpgrade) {
  for (std::int32_t action : {kActionNotInstalled, kActionOlderSameGeneration,
                              kActionNewerInstalled, kActionSameVersion}) {
    DialogRun r({kThreePacks[0], kThreePacks[1]});
    r.ctx.Languages.DialogConfigureAction = action;
    r.Script({Paint(IDC_NOTICE_FRAME), Click(IDC_WELCOME_NEXT)});
    RunWelcomeDialog(r.ctx);
    const FakeDialogs& d = r.fake.dialogs;
    EXPECT_FALSE(d.ControlWindow(IDC_NOTICE_FRAME).visible) << action;
    EXPECT_FALSE(d.ControlWindow(IDC_NOTICE_SIGN).visible) << action;
    EXPECT_NE(d.ControlWindow(IDC_NOTICE_TEXT).parent, d.ControlHandle(IDC_NOTICE_FRAME));
    for (const auto& op : d.paints.at(0)) EXPECT_NE(op.kind, FakeDialogs::DrawOp::kText);
  }
}

// Headings draw in the heading blue; headings, recommendations and the label
// let the background show through; other statics keep the defaults.
TEST_F(WelcomeDialogTest, StaticColours) {
  Run({QueryColors(IDC_WELCOME_HEADING), QueryColors(IDC_WELCOME_HEADING_UPPER),
       QueryColors(IDC_RECOMMENDATION), QueryColors(IDC_RECOMMENDATION_UPPER),
       QueryColors(IDC_LANGUAGE_LABEL), QueryColors(IDC_BACKGROUND), QueryColors(IDC_NOTICE_SIGN),
       Click(IDC_WELCOME_NEXT)});
  const auto& colors = dialogs.static_colors;
  for (int id : {IDC_WELCOME_HEADING, IDC_WELCOME_HEADING_UPPER}) {
    EXPECT_EQ(colors.at(id).text, platform::Rgb(0, 51, 154));
    EXPECT_TRUE(colors.at(id).hollow_background);
  }
  for (int id : {IDC_RECOMMENDATION, IDC_RECOMMENDATION_UPPER, IDC_LANGUAGE_LABEL}) {
    EXPECT_FALSE(colors.at(id).text.has_value()) << id;
    EXPECT_TRUE(colors.at(id).hollow_background) << id;
  }
  for (int id : {IDC_BACKGROUND, IDC_NOTICE_SIGN}) {
    EXPECT_FALSE(colors.at(id).text.has_value()) << id;
    EXPECT_FALSE(colors.at(id).hollow_background) << id;
  }
}

// Closing the drop-down's list moves the focus to Next.
TEST_F(WelcomeDialogTest, ClosingTheListFocusesNext) {
  Run({Inspect([&] { EXPECT_FALSE(dialogs.ControlWindow(IDC_WELCOME_NEXT).focused); }),
       CloseUp(IDC_LANGUAGE_CHOICE),
       Inspect([&] { EXPECT_TRUE(dialogs.ControlWindow(IDC_WELCOME_NEXT).focused); }),
       Click(IDC_WELCOME_NEXT)});
}

// A dialog that cannot be created counts as a cancellation.
TEST_F(WelcomeDialogTest, MissingTemplateCancels) {
  dialogs.templates.erase(IDD_WELCOME);
  EXPECT_LT(RunWelcomeDialog(run.ctx), 0);
  EXPECT_FALSE(run.ctx.Languages.CustomInstallation);
  EXPECT_TRUE(run.fake.ui.boxes.empty());
}

}  // namespace
}  // namespace ombrix
