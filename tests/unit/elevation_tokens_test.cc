// Which tokens the elevated relaunch can help, by Windows' own rules, and
// the copy it starts: never a second relaunch, and the user's arguments only.
#include <gtest/gtest.h>

#include <optional>

#include "core/exit_codes.h"
#include "dialog_test_support.h"
#include "shell_split.h"
#include "stub/relaunch_marker.h"
#include "stub/run.h"

namespace ombrix {
namespace {

namespace token = platform::token;
using platform::RegRoot;
using test::DialogRun;

constexpr char16_t kMarker[] = u"--ombrix-elevated-copy";
constexpr char16_t kSystemPolicies[] =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// A Vista or later machine; the token and the policy as each case says.
struct TokenRun : DialogRun {
  TokenRun(std::initializer_list<const char16_t*> args, std::uint32_t elevation, bool administrator,
           bool split_token_administrator, std::optional<std::uint32_t> enable_lua)
      : DialogRun({u"OBLANGPACK_EN_US"}, 0x0409, {u"en", u"US"}, args) {
    fake.security.elevation = elevation;
    fake.security.administrator = administrator;
    fake.security.split_token_administrator = split_token_administrator;
    if (enable_lua) {
      fake.registry.SetDword(RegRoot::LocalMachine, kSystemPolicies, u"EnableLUA", *enable_lua);
    }
  }
  std::optional<std::uint32_t> Start() {
    return ExitOf([this] { RunStub(ctx); });
  }
  // The one page opened: by the run's own shell or, from an elevated run
  // without a desktop, by the task that opens it as the session's user.
  Text OpenedPage() const {
    const auto& tasks = fake.scheduler.registrations;
    if (fake.shell.executions.size() == 1 && tasks.empty()) return fake.shell.executions[0].file;
    if (fake.shell.executions.empty() && tasks.size() == 1) {
      return tasks[0].definition.action_arguments.value_or(Text());
    }
    return Text();
  }
  // Only the administrator-rights box and the help page "xp" were shown.
  bool ToldRightsAreMissing() const {
    return fake.ui.boxes.size() == 1 &&
           fake.ui.boxes[0].flags == (platform::mb::kOk | platform::mb::kIconError) &&
           OpenedPage().find(u"&ob_cr=xp&") != Text::npos && fake.dialogs.runs.empty();
  }
};

// A token that elevation can make an administrator's is relaunched once;
// every other one is told, as a system without User Account Control tells
// it, and ends with 0 without a prompt.
TEST(ElevationTokensTest, RelaunchOnlyWhereElevationGivesTheRights) {
  const struct {
    const char* name;
    bool elevated_copy;
    std::uint32_t elevation;
    bool administrator, split_token_administrator;
    std::optional<std::uint32_t> enable_lua;
    bool relaunches;
  } cases[] = {
      {"an administrator's filtered token", false, token::kElevationLimited, false, true, 1, true},
      {"a standard user, User Account Control on", false, token::kElevationDefault, false, false, 1,
       true},
      {"a standard user, no EnableLUA value", false, token::kElevationDefault, false, false,
       std::nullopt, true},
      {"a standard user, User Account Control off", false, token::kElevationDefault, false, false,
       0, false},
      {"a consent-only account before its consent", false, token::kElevationLimited, false, false,
       1, false},
      {"a consent-only account after its consent", true, token::kElevationFull, false, false, 1,
       false},
      {"a consent-only account started elevated", false, token::kElevationFull, false, false, 1,
       false},
      {"the same standard token again, as runas starts it with User Account Control off", true,
       token::kElevationDefault, false, false, 1, false},
      {"an administrator's filtered token again, an elevation that failed", true,
       token::kElevationLimited, false, true, 1, false},
      {"a token that cannot be read", false, 0, false, true, 1, true},
  };
  for (const auto& c : cases) {
    TokenRun run = c.elevated_copy ? TokenRun({kMarker, u"/silent"}, c.elevation, c.administrator,
                                              c.split_token_administrator, c.enable_lua)
                                   : TokenRun({u"/silent"}, c.elevation, c.administrator,
                                              c.split_token_administrator, c.enable_lua);
    EXPECT_EQ(run.Start(), exit_code::kDone) << c.name;
    EXPECT_EQ(run.fake.shell.extended_executions.size(), c.relaunches ? 1u : 0u) << c.name;
    EXPECT_EQ(run.ToldRightsAreMissing(), !c.relaunches) << c.name;
    EXPECT_TRUE(run.fake.process.mutexes.empty()) << c.name;
  }
}

// The whole road of a standard user where the policy reads as on but runas
// does not prompt: the copy it starts has the same token, tells the user and
// starts nothing, so the user's one start ends after one relaunch.
TEST(ElevationTokensTest, TheRelaunchedStandardTokenStops) {
  TokenRun first({u"/silent", u"/logbp", u"C:\\My Logs\\bp.log"}, token::kElevationDefault, false,
                 false, 1);
  EXPECT_EQ(first.Start(), exit_code::kDone);
  ASSERT_EQ(first.fake.shell.extended_executions.size(), 1u);
  const Text parameters = first.fake.shell.extended_executions[0].parameters;

  TokenRun again({}, token::kElevationDefault, false, false, 1);
  for (Text& argument : test::SplitLikeTheShell(parameters)) {
    again.ctx.Arguments.push_back(std::move(argument));
  }
  EXPECT_EQ(again.Start(), exit_code::kDone);
  EXPECT_TRUE(again.fake.shell.extended_executions.empty());
  EXPECT_TRUE(again.ToldRightsAreMissing());
}

// The elevated copy reads exactly what the user typed: a sole web-installer
// argument is still sole, and values keep their blanks.
TEST(ElevationTokensTest, TheElevatedCopySeesTheUsersArguments) {
  const std::vector<std::vector<Text>> typed = {
      {u"/webinstaller-nodialog"},
      {u"/silent", u"/logbp", u"C:\\My Logs\\bp.log"},
  };
  for (const auto& arguments : typed) {
    TokenRun first({}, token::kElevationLimited, false, true, 1);
    first.ctx.Arguments.insert(first.ctx.Arguments.end(), arguments.begin(), arguments.end());
    first.Start();
    ASSERT_EQ(first.fake.shell.extended_executions.size(), 1u);

    TokenRun elevated({}, token::kElevationFull, true, true, 1);
    for (Text& argument :
         test::SplitLikeTheShell(first.fake.shell.extended_executions[0].parameters)) {
      elevated.ctx.Arguments.push_back(std::move(argument));
    }
    TakeRelaunchMarker(elevated.ctx);
    EXPECT_TRUE(elevated.ctx.Relaunch.ElevatedCopy);
    EXPECT_EQ(std::vector<Text>(elevated.ctx.Arguments.begin() + 1, elevated.ctx.Arguments.end()),
              arguments);
    elevated.fake.ui.answers = {platform::mb::kIdOk};  // the missing tag's warning
    elevated.Start();
    EXPECT_EQ(elevated.ctx.Options.WebInstallerNoDialog, arguments.size() == 1);
    EXPECT_EQ(elevated.ctx.Options.BasePackageLog, arguments.size() == 3 ? arguments[2] : Text());
    EXPECT_TRUE(elevated.fake.shell.extended_executions.empty());
  }
}

}  // namespace
}  // namespace ombrix
