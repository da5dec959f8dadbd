#include "stub/elevation.h"

#include <gtest/gtest.h>

#include "stub/run.h"

#include "core/exit_codes.h"
#include "dialog_test_support.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"

namespace ombrix {
namespace {

using fake::Click;
using fake::Wait;

// An administrator's filtered token, the one the prompt is for.
struct FilteredTokenRun : test::DialogRun {
  FilteredTokenRun(std::initializer_list<const char16_t*> packs, std::uint16_t ui_lcid = 0x0409,
                   std::pair<Text, Text> ui_names = {u"en", u"US"},
                   std::initializer_list<const char16_t*> args = {})
      : test::DialogRun(packs, ui_lcid, std::move(ui_names), args) {
    fake.security.administrator = false;
    fake.security.elevation = platform::token::kElevationLimited;
  }
};

// What the relaunch puts before the user's arguments.
constexpr char16_t kMarker[] = u"--ombrix-elevated-copy";

// The user said no to the elevation prompt.
constexpr std::uint32_t kDeclined = platform::error::kCancelled;

// The flow runs in the copy the user started, whose token is the filtered one.
struct ElevationTest : testing::Test {
  FilteredTokenRun run{{u"OBLANGPACK_DE_DE", u"OBLANGPACK_EN_US"},
                       0x0407,
                       {u"de", u"DE"},
                       {u"/silent", u"/language", u"de-DE"}};

  std::optional<std::uint32_t> Flow() {
    return run.ExitOf([this] { RunElevationFlow(run.ctx); });
  }
  // The install-help links opened, cut after the action parameter.
  std::vector<Text> HelpPages() const {
    std::vector<Text> pages;
    for (const auto& execution : run.fake.shell.executions) {
      const Text& link = execution.file;
      pages.push_back(link.substr(0, link.find(u"&os_")));
    }
    return pages;
  }
  static Text HelpPage(const char16_t* reason, char16_t web_installer = u'0') {
    return Text(settings::kLinkHost) + u"/link/?target=installhelp&errorcode=1602&ob_cr=" + reason +
           u"&ob_wi=" + web_installer + u"&action=1";
  }
};

// An accepted prompt relaunches the same arguments elevated, after one mouse
// move, and ends the first process with 0 without anything else.
TEST_F(ElevationTest, RelaunchesWithTheSameArguments) {
  EXPECT_EQ(Flow(), exit_code::kDone);
  const auto& requests = run.fake.shell.extended_executions;
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, u"runas");
  EXPECT_EQ(requests[0].file, run.fake.files.module_file_name);
  EXPECT_EQ(requests[0].parameters, Text(kMarker) + u" /silent /language de-DE ");
  EXPECT_EQ(requests[0].show, 1);
  EXPECT_EQ(run.fake.ui.mouse_moves_sent, 1);
  EXPECT_TRUE(run.fake.dialogs.runs.empty());
  EXPECT_TRUE(run.fake.ui.boxes.empty());
  EXPECT_TRUE(HelpPages().empty());
}

// Started from a mapped network drive, the copy is started by the share's
// UNC name, which its own logon session opens.
TEST_F(ElevationTest, RelaunchesByAPathTheElevatedSessionOpens) {
  run.fake.files.AddNetworkDrive(u"Z:", u"\\\\fileserver\\dl");
  run.fake.files.module_file_name = u"Z:\\setup\\OmbrixSetup.exe";
  EXPECT_EQ(Flow(), exit_code::kDone);
  ASSERT_EQ(run.fake.shell.extended_executions.size(), 1u);
  EXPECT_EQ(run.fake.shell.extended_executions[0].file,
            u"\\\\fileserver\\dl\\setup\\OmbrixSetup.exe");
}

// Declining the prompt offers Retry as often as the user takes it, with the
// same request and no further mouse move; Cancel opens the help page "uac".
TEST_F(ElevationTest, DeclinedPromptRetryThenCancel) {
  run.fake.shell.extended_errors = {kDeclined, kDeclined, kDeclined};
  run.Script({Click(IDC_UAC_RETRY)});
  run.Script({Click(IDC_UAC_RETRY)});
  run.Script({Click(IDC_UAC_CANCEL)});
  EXPECT_EQ(Flow(), exit_code::kDone);
  const auto& requests = run.fake.shell.extended_executions;
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.parameters, requests[0].parameters);
    EXPECT_EQ(request.file, requests[0].file);
  }
  EXPECT_EQ(run.fake.ui.mouse_moves_sent, 1);
  EXPECT_EQ(run.fake.dialogs.runs, (std::vector<int>{IDD_UAC_RETRY, IDD_UAC_RETRY, IDD_UAC_RETRY}));
  EXPECT_EQ(HelpPages(), std::vector<Text>{HelpPage(u"uac")});
  EXPECT_EQ(run.ctx.Languages.DialogLanguage, u"de-DE");
}

// Retry after a declined prompt that then succeeds ends quietly; a retry
// dialog that cannot be created counts as Cancel.
TEST_F(ElevationTest, RetrySucceedsOrDialogMissing) {
  run.fake.shell.extended_errors = {kDeclined, 0};
  run.Script({Click(IDC_UAC_RETRY)});
  EXPECT_EQ(Flow(), exit_code::kDone);
  EXPECT_EQ(run.fake.shell.extended_executions.size(), 2u);
  EXPECT_TRUE(HelpPages().empty());

  FilteredTokenRun broken({u"OBLANGPACK_EN_US"});
  broken.fake.shell.extended_errors = {kDeclined};
  broken.fake.dialogs.templates.clear();
  EXPECT_EQ(broken.ExitOf([&] { RunElevationFlow(broken.ctx); }), exit_code::kDone);
  ASSERT_EQ(broken.fake.shell.executions.size(), 1u);
  EXPECT_NE(broken.fake.shell.executions[0].file.find(u"&ob_cr=uac&"), Text::npos);
}

// Any other failure of the relaunch ends with 0, showing nothing.
TEST_F(ElevationTest, OtherFailuresEndQuietly) {
  for (std::uint32_t error : {platform::error::kFileNotFound, platform::error::kAccessDenied,
                              1155u /* ERROR_NO_ASSOCIATION */, kDeclined + 1}) {
    FilteredTokenRun r({u"OBLANGPACK_EN_US"});
    r.fake.shell.extended_errors = {error};
    EXPECT_EQ(r.ExitOf([&] { RunElevationFlow(r.ctx); }), exit_code::kDone) << error;
    EXPECT_EQ(r.fake.shell.extended_executions.size(), 1u);
    EXPECT_TRUE(r.fake.dialogs.runs.empty()) << error;
    EXPECT_TRUE(r.fake.ui.boxes.empty()) << error;
    EXPECT_TRUE(r.fake.shell.executions.empty()) << error;
    EXPECT_TRUE(r.fake.shell.error_boxes.empty()) << error;
  }
}

// Without User Account Control: the rights message in the user's language,
// then the help page "xp", whatever the web-installer mode; no relaunch.
TEST_F(ElevationTest, WithoutUacTellsTheUser) {
  run.fake.system.version.major = 5;
  run.ctx.Options.WebInstaller = true;
  EXPECT_EQ(Flow(), exit_code::kDone);
  ASSERT_EQ(run.fake.ui.boxes.size(), 1u);
  EXPECT_EQ(run.fake.ui.boxes[0].flags, platform::mb::kOk | platform::mb::kIconError);
  EXPECT_EQ(run.fake.ui.boxes[0].caption, u"Ombrix Kelvane 2012-Installation");
  EXPECT_EQ(HelpPages(), std::vector<Text>{HelpPage(u"xp", u'1')});
  EXPECT_TRUE(run.fake.shell.extended_executions.empty());
  EXPECT_TRUE(run.fake.dialogs.runs.empty());
  EXPECT_EQ(run.fake.ui.mouse_moves_sent, 0);
}

// The web-installer modes: the starting notice before the prompt for
// "/webinstaller" and "/webinstaller-admin" only; the argument is relaunched.
TEST(ElevationWebInstallerTest, NoticeByMode) {
  const struct {
    const char16_t* argument;
    bool admin, no_dialog;
    bool notice;
  } cases[] = {
      {u"/webinstaller", false, false, true},
      {u"/webinstaller-admin", true, false, true},
      {u"/webinstaller-nodialog", false, true, false},
  };
  for (const auto& c : cases) {
    FilteredTokenRun run({u"OBLANGPACK_EN_US"}, 0x0409, {u"en", u"US"}, {c.argument});
    run.ctx.Options.WebInstaller = true;
    run.ctx.Options.WebInstallerAdmin = c.admin;
    run.ctx.Options.WebInstallerNoDialog = c.no_dialog;
    if (c.notice) run.Script({Wait(3000)});
    EXPECT_EQ(run.ExitOf([&] { RunElevationFlow(run.ctx); }), exit_code::kDone);
    EXPECT_EQ(run.fake.dialogs.runs, c.notice ? std::vector<int>{IDD_STARTING} : std::vector<int>{})
        << Utf8FromText(c.argument);
    ASSERT_EQ(run.fake.shell.extended_executions.size(), 1u);
    EXPECT_EQ(run.fake.shell.extended_executions[0].parameters,
              Text(kMarker) + u" " + c.argument + u" ");
  }
}

// A starting notice that cannot be shown stops before the prompt with the
// help page "wi".
TEST(ElevationWebInstallerTest, NoticeMissingGivesUp) {
  FilteredTokenRun run({u"OBLANGPACK_EN_US"}, 0x0409, {u"en", u"US"}, {u"/webinstaller-admin"});
  run.ctx.Options.WebInstaller = true;
  run.ctx.Options.WebInstallerAdmin = true;
  run.fake.dialogs.templates.clear();
  EXPECT_EQ(run.ExitOf([&] { RunElevationFlow(run.ctx); }), exit_code::kDone);
  EXPECT_TRUE(run.fake.shell.extended_executions.empty());
  ASSERT_EQ(run.fake.shell.executions.size(), 1u);
  const Text& link = run.fake.shell.executions[0].file;
  EXPECT_EQ(link.substr(0, link.find(u"&os_")),
            Text(settings::kLinkHost) +
                u"/link/?target=installhelp&errorcode=1602&ob_cr=wi&ob_wi=2&action=1");
}

// The start-up sequence hands a filtered token to the elevation flow: the
// first process relaunches itself and ends before the mutex.
TEST(ElevationSequenceTest, FilteredTokenRelaunches) {
  FilteredTokenRun run({u"OBLANGPACK_EN_US"}, 0x0409, {u"en", u"US"}, {u"/webinstaller-nodialog"});
  EXPECT_EQ(run.ExitOf([&] { RunStub(run.ctx); }), exit_code::kDone);
  ASSERT_EQ(run.fake.shell.extended_executions.size(), 1u);
  EXPECT_EQ(run.fake.shell.extended_executions[0].parameters,
            Text(kMarker) + u" /webinstaller-nodialog ");
  EXPECT_TRUE(run.fake.dialogs.runs.empty());
  EXPECT_TRUE(run.fake.process.mutexes.empty());
}

}  // namespace
}  // namespace ombrix
