#include "ui/small_dialogs.h"

#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "ui/language_table.h"

namespace ombrix {
namespace {

using fake::Click;
using fake::CloseBox;
using fake::Enter;
using fake::Escape;
using fake::FakeDialogs;
using fake::Inspect;
using fake::QueryColors;
using fake::Wait;
using test::DialogRun;

DialogRun FrenchRun() {
  return DialogRun({u"OBLANGPACK_DE_DE", u"OBLANGPACK_FR_FR"}, 0x040C, {u"fr", u"FR"});
}

Text French(TextId id) { return Text(LocalizedText(id, u"fr-FR")); }

// Only Retry returns 4; Cancel, Escape, the close box and a dialog that
// cannot be created all count as Cancel (-1).
TEST(UacRetryDialogTest, Results) {
  const struct {
    std::vector<fake::UserAction> script;
    int result;
  } cases[] = {
      {{Click(IDC_UAC_RETRY)}, 4},
      {{Enter()}, 4},
      {{Click(IDC_UAC_CANCEL)}, -1},
      {{Escape()}, -1},
      {{CloseBox()}, -1},
      {{Click(1010), Click(1), Escape()}, -1},
  };
  for (const auto& c : cases) {
    DialogRun run = FrenchRun();
    run.Script(c.script);
    EXPECT_EQ(ShowUacRetryDialog(run.ctx), c.result);
  }
  DialogRun broken = FrenchRun();
  broken.fake.dialogs.templates.clear();
  EXPECT_EQ(ShowUacRetryDialog(broken.ctx), -1);
  EXPECT_EQ(broken.ctx.Languages.DialogLanguage, u"fr-FR");
}

// The retry dialog speaks the preselected language, sizes its fonts by dpi
// once for the process, and colours its heading.
TEST(UacRetryDialogTest, TextsFontsAndColours) {
  DialogRun run = FrenchRun();
  run.fake.dialogs.dpi = 120;
  run.Script({QueryColors(IDC_UAC_HEADING), QueryColors(IDC_UAC_EXPLANATION),
              QueryColors(IDC_BACKGROUND), Click(IDC_UAC_RETRY)});
  run.Script({Click(IDC_UAC_RETRY)});
  ShowUacRetryDialog(run.ctx);
  const FakeDialogs& d = run.fake.dialogs;
  EXPECT_EQ(run.ctx.Languages.DialogLanguage, u"fr-FR");
  EXPECT_EQ(d.DialogWindowState().text, French(TextId::Title));
  EXPECT_EQ(d.ControlWindow(IDC_UAC_RETRY).text, French(TextId::Retry));
  EXPECT_EQ(d.ControlWindow(IDC_UAC_CANCEL).text, French(TextId::Cancel));
  EXPECT_EQ(d.ControlWindow(IDC_UAC_HEADING).text, French(TextId::ConfirmInstallation));
  EXPECT_EQ(d.ControlWindow(IDC_UAC_EXPLANATION).text, French(TextId::UacRetryHint));
  EXPECT_EQ(d.fonts.at(d.ControlWindow(IDC_UAC_HEADING).font).height, -20);
  for (int id : {IDC_UAC_EXPLANATION, IDC_UAC_RETRY, IDC_UAC_CANCEL}) {
    EXPECT_EQ(d.fonts.at(d.ControlWindow(id).font).height, -14) << id;
    EXPECT_EQ(d.fonts.at(d.ControlWindow(id).font).face, u"Segoe UI");
  }
  EXPECT_EQ(d.static_colors.at(IDC_UAC_HEADING).text, platform::Rgb(0, 51, 154));
  EXPECT_TRUE(d.static_colors.at(IDC_UAC_HEADING).hollow_background);
  EXPECT_FALSE(d.static_colors.at(IDC_UAC_EXPLANATION).text.has_value());
  EXPECT_TRUE(d.static_colors.at(IDC_UAC_EXPLANATION).hollow_background);
  EXPECT_FALSE(d.static_colors.at(IDC_BACKGROUND).hollow_background);

  ShowUacRetryDialog(run.ctx);
  EXPECT_EQ(run.fake.dialogs.fonts.size(), 2u);
}

// The starting dialog closes itself after three seconds; Escape and the
// close box do nothing before that; Enter closes it at once. Always 1.
TEST(StartingDialogTest, ClosesAfterThreeSecondsOnly) {
  DialogRun run = FrenchRun();
  bool open_at_2999 = false;
  run.Script({Escape(), CloseBox(), Wait(2999), Inspect([&] { open_at_2999 = true; }), Wait(1)});
  EXPECT_EQ(ShowStartingDialog(run.ctx), 1);
  EXPECT_TRUE(open_at_2999);
  EXPECT_TRUE(run.fake.dialogs.timers.empty());

  DialogRun early = FrenchRun();
  early.Script({Wait(100), Enter()});
  EXPECT_EQ(ShowStartingDialog(early.ctx), 1);
}

// The starting dialog shows the product icon in both sizes, a 30 ms marquee,
// a greyed Close item and its texts in the preselected language.
TEST(StartingDialogTest, Appearance) {
  DialogRun run = FrenchRun();
  run.Script({Enter()});
  ShowStartingDialog(run.ctx);
  const FakeDialogs& d = run.fake.dialogs;
  EXPECT_EQ(d.icons.at(d.icons_set.at(platform::dlg::kBigIcon)).name, u"MAINICON");
  EXPECT_EQ(d.icons.at(d.icons_set.at(platform::dlg::kBigIcon)).size, 32);
  EXPECT_EQ(d.icons.at(d.icons_set.at(platform::dlg::kSmallIcon)).name, u"MAINICON");
  EXPECT_EQ(d.icons.at(d.icons_set.at(platform::dlg::kSmallIcon)).size, 16);
  EXPECT_EQ(d.ControlWindow(IDC_STARTING_PROGRESS).marquee_interval, 30u);
  EXPECT_TRUE(d.close_greyed);
  EXPECT_EQ(d.ControlWindow(IDC_STARTING_MESSAGE).text, French(TextId::StartingSoon));
  EXPECT_EQ(d.DialogWindowState().text, French(TextId::Title));
  EXPECT_EQ(run.ctx.Languages.DialogLanguage, u"fr-FR");
}

// A starting dialog that cannot be created returns -1 and still sets the
// language the help page is opened in.
TEST(StartingDialogTest, MissingTemplate) {
  DialogRun run = FrenchRun();
  run.fake.dialogs.templates.clear();
  EXPECT_EQ(ShowStartingDialog(run.ctx), -1);
  EXPECT_EQ(run.ctx.Languages.DialogLanguage, u"fr-FR");
}

// Every dialog takes the foreground when shown: directly from its own
// thread's window, with the other thread's input attached just for the
// moment otherwise, and not at all when it is in front already.
TEST(DialogForegroundTest, TakesTheForeground) {
  const struct {
    platform::WindowId front;
    std::uint32_t front_thread;
    std::vector<std::string> calls;
  } cases[] = {
      {0x55, 7, {"Attach 7 1", "Foreground 4096", "Top 4096", "Detach 7 1"}},
      {0x55, 1, {"Foreground 4096", "Top 4096"}},
      {0, 0, {"Attach 0 1", "Foreground 4096", "Top 4096", "Detach 0 1"}},
      {0x1000, 1, {}},
  };
  for (const auto& c : cases) {
    DialogRun run = FrenchRun();
    run.fake.dialogs.foreground = c.front;
    run.fake.dialogs.window_threads[0x55] = c.front_thread;
    run.Script({Enter()});
    ShowStartingDialog(run.ctx);
    EXPECT_EQ(run.fake.dialogs.foreground_calls, c.calls) << c.front << " " << c.front_thread;
  }
}

}  // namespace
}  // namespace ombrix
