#include "prepare/install_helper.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "core/failure.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_util.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using platform::RegRoot;
using platform::shell::kInfinite;
using platform::shell::kStillActive;

constexpr char16_t kCode[] = u"{05DDC828-EB26-4CAE-9594-FED59C1C4FBC}";
constexpr char16_t kUninstall[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char16_t kFolder[] = u"C:\\Program Files\\Ombrix\\Kelvane 2012";
constexpr char16_t kHelper[] = u"C:\\Program Files\\Ombrix\\Kelvane 2012\\OBInstallHelper.exe";

// The product's Uninstall entry naming a second entry that holds the folder.
void RegisterCopyIn(test::FakeRun& run, const Text& folder = kFolder) {
  run.fake.registry.SetString(RegRoot::LocalMachine, Text(kUninstall) + kCode, u"DisplayName",
                              u"Ombrix Kelvane 2012");
  run.fake.registry.SetString(RegRoot::LocalMachine, Text(kUninstall) + u"Ombrix Kelvane 2012",
                              u"InstallLocation", folder);
}

class InstallHelperTest : public testing::Test {
 protected:
  InstallHelperTest() {
    run_.ctx.Installed.InstalledProductCode = kCode;
    run_.ctx.Installed.InstalledMajorVersion = 12;
  }
  void RegisterCopy(const Text& folder = kFolder) { RegisterCopyIn(run_, folder); }
  void AddHelper(std::uint32_t exit_code, std::uint32_t active_queries = 0) {
    run_.fake.shell.AddProgram(kHelper, {exit_code, active_queries, false});
  }

  test::FakeRun run_;
};

// The folder comes through the entry the product's entry names; wrong types
// and missing entries fail with E_FAIL.
TEST_F(InstallHelperTest, InstallLocationFollowsTheNamedEntry) {
  struct Case {
    const char* name;
    std::uint32_t display_type;
    bool second_entry;
    std::uint32_t location_type;
    std::int32_t result;
  } cases[] = {
      {"both REG_SZ", platform::reg::kSz, true, platform::reg::kSz, 0},
      {"displayName REG_EXPAND_SZ", platform::reg::kExpandSz, true, platform::reg::kSz, kEFail},
      {"no second entry", platform::reg::kSz, false, platform::reg::kSz, kEFail},
      {"InstallLocation REG_EXPAND_SZ", platform::reg::kSz, true, platform::reg::kExpandSz, kEFail},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    run.fake.registry.SetValue(RegRoot::LocalMachine, Text(kUninstall) + kCode, u"DisplayName",
                               c.display_type, fake::BytesOf(u"Ombrix Kelvane 2012", true));
    if (c.second_entry) {
      run.fake.registry.SetValue(RegRoot::LocalMachine, Text(kUninstall) + u"Ombrix Kelvane 2012",
                                 u"InstallLocation", c.location_type, fake::BytesOf(kFolder, true));
    }
    Text folder;
    EXPECT_EQ(GetInstallLocation(run.ctx, kCode, &folder), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(folder, kFolder) << c.name;
    }
    EXPECT_EQ(run.fake.registry.OpenKeyCount(), 0u) << c.name;
  }
  Text folder;
  EXPECT_EQ(GetInstallLocation(run_.ctx, kCode, &folder), kEFail);  // no entry at all
}

// The helper's exit code decides: 1 go on, 2 declined, anything else ask;
// the stub waits for its end in one pumping wait, without polling.
TEST_F(InstallHelperTest, UninstallHelperAnswers) {
  struct Case {
    std::uint32_t exit_code;
    std::uint32_t active_queries;
    UninstallAnswer answer;
  } cases[] = {
      {1, 0, kUninstallGoOn},   {2, 0, kUninstallDeclined}, {0, 0, kUninstallAsk},
      {3, 0, kUninstallAsk},    {1, 4, kUninstallGoOn},     {2, 250, kUninstallDeclined},
      {1603, 1, kUninstallAsk},
  };
  for (const auto& c : cases) {
    test::FakeRun fresh;
    fresh.ctx.Installed.InstalledProductCode = kCode;
    fresh.ctx.Installed.InstalledMajorVersion = kMajor2011;
    fresh.fake.registry.SetString(RegRoot::LocalMachine, Text(kUninstall) + kCode, u"displayName",
                                  u"Ombrix Kelvane 2012");
    fresh.fake.registry.SetString(RegRoot::LocalMachine, Text(kUninstall) + u"Ombrix Kelvane 2012",
                                  u"InstallLocation", Text(kFolder) + u"\\");
    fresh.fake.shell.AddProgram(kHelper, {c.exit_code, c.active_queries, false});
    EXPECT_EQ(RunUninstallHelper(fresh.ctx), c.answer) << c.exit_code;
    EXPECT_TRUE(fresh.fake.system.sleeps.empty()) << c.exit_code;
    EXPECT_EQ(fresh.fake.shell.pumping_waits, std::vector<std::uint32_t>{kInfinite}) << c.exit_code;
    ASSERT_EQ(fresh.fake.shell.process_executions.size(), 1u);
    const auto& run = fresh.fake.shell.process_executions[0];
    EXPECT_EQ(run.verb, u"open");
    EXPECT_EQ(run.file, kHelper);
    EXPECT_EQ(run.parameters, u"--uninstall-nocturo");
    EXPECT_EQ(run.show, 1);
    EXPECT_EQ(fresh.fake.shell.OpenHandleCount(), 0u);
  }
}

// A 2010 copy, a copy without a known folder and a helper that cannot start
// all leave the decision to the user.
TEST_F(InstallHelperTest, UninstallHelperNotRunAnswersAsk) {
  RegisterCopy();
  AddHelper(1);
  run_.ctx.Installed.InstalledMajorVersion = kMajor2010;
  EXPECT_EQ(RunUninstallHelper(run_.ctx), kUninstallAsk);
  EXPECT_TRUE(run_.fake.shell.process_executions.empty());

  run_.ctx.Installed.InstalledMajorVersion = 12;
  run_.ctx.Installed.InstalledProductCode = u"{00000000-0000-0000-0000-000000000000}";
  EXPECT_EQ(RunUninstallHelper(run_.ctx), kUninstallAsk);
  EXPECT_TRUE(run_.fake.shell.process_executions.empty());

  run_.ctx.Installed.InstalledProductCode = kCode;
  RegisterCopy(u"C:\\Elsewhere");
  EXPECT_EQ(RunUninstallHelper(run_.ctx), kUninstallAsk);
  EXPECT_EQ(run_.fake.shell.process_executions.size(), 1u);
}

// An exit code that cannot be read ends the wait at once with "ask", and so
// does a shell that started the helper without handing back its process.
TEST_F(InstallHelperTest, UnreadableExitCodeEndsTheWait) {
  RegisterCopy();
  AddHelper(1, 3);
  run_.fake.shell.fail_exit_code_query = true;
  EXPECT_EQ(RunUninstallHelper(run_.ctx), kUninstallAsk);
  EXPECT_TRUE(run_.fake.system.sleeps.empty());

  test::FakeRun run;
  run.ctx.Installed = run_.ctx.Installed;
  RegisterCopyIn(run);
  run.fake.shell.AddProgram(kHelper, {1, 0, true});
  EXPECT_EQ(RunUninstallHelper(run.ctx), kUninstallAsk);
  EXPECT_EQ(run.fake.shell.OpenHandleCount(), 0u);
}

// Closing the applications runs for every generation, whatever the helper
// answers; only a helper that cannot be started gives false.
TEST_F(InstallHelperTest, CloseProductAppsFailsOnlyWhenTheHelperCannotStart) {
  run_.ctx.Installed.InstalledMajorVersion = kMajor2010;
  EXPECT_TRUE(CloseProductApps(run_.ctx));  // no folder known: nothing to run
  EXPECT_TRUE(run_.fake.shell.process_executions.empty());

  RegisterCopy();
  EXPECT_FALSE(CloseProductApps(run_.ctx));  // no helper in the folder

  AddHelper(2, 5);
  EXPECT_TRUE(CloseProductApps(run_.ctx));
  EXPECT_EQ(run_.fake.shell.process_executions.back().parameters, u"--close-obkapps");
  EXPECT_EQ(run_.fake.shell.pumping_waits.size(), 1u);
  EXPECT_EQ(run_.fake.shell.OpenHandleCount(), 0u);
}

// A helper that broadcasts with SendMessage ends only once the stub's thread
// has handled its messages; the wait does, one wake-up each, and a wait that
// fails on a live process falls back to polling its exit code.
TEST_F(InstallHelperTest, HelperThatBroadcastsIsAnsweredWhileWaitedFor) {
  struct Case {
    const char* name;
    std::uint32_t broadcasts;
    std::uint32_t exit_code;
    bool wait_fails;
    UninstallAnswer answer;
    std::size_t waits;  // let through to the process
    std::vector<std::uint32_t> sleeps;
  } cases[] = {
      {"three broadcasts", 3, 1, false, kUninstallGoOn, 4, {}},
      {"one broadcast, declined", 1, 2, false, kUninstallDeclined, 2, {}},
      {"ends with 259", 0, kStillActive, false, kUninstallAsk, 1, {}},
      {"wait fails: polled", 0, 2, true, kUninstallDeclined, 0, {10, 10, 10, 10}},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    run.ctx.Installed = run_.ctx.Installed;
    RegisterCopyIn(run);
    fake::FakeShell::Program helper{c.exit_code, 4, false};
    helper.broadcasts = c.broadcasts;
    run.fake.shell.AddProgram(kHelper, helper);
    if (c.wait_fails) run.fake.seam.FailEvery("Shell::MsgWaitForProcess");
    EXPECT_EQ(RunUninstallHelper(run.ctx), c.answer) << c.name;
    EXPECT_EQ(run.fake.shell.messages_handled, c.wait_fails ? 0u : c.broadcasts) << c.name;
    EXPECT_EQ(run.fake.shell.pumping_waits.size(), c.waits) << c.name;
    EXPECT_EQ(run.fake.system.sleeps, c.sleeps) << c.name;
    EXPECT_EQ(run.fake.shell.OpenHandleCount(), 0u) << c.name;
  }
}

// A damaged copy's folder without its helper: both runs fail at once, with
// the shell's own box held back, where without the flag the shell would wait
// for an answer nobody gives and the run would never end.
TEST_F(InstallHelperTest, MissingHelperNeverWaitsOnTheShellsBox) {
  RegisterCopy();
  EXPECT_FALSE(CloseProductApps(run_.ctx));
  EXPECT_EQ(RunUninstallHelper(run_.ctx), kUninstallAsk);
  ASSERT_EQ(run_.fake.shell.process_executions.size(), 2u);
  for (const auto& execution : run_.fake.shell.process_executions) {
    EXPECT_EQ(execution.mask, 0x540u);  // NOCLOSEPROCESS | NOASYNC | FLAG_NO_UI
  }
  EXPECT_TRUE(run_.fake.shell.error_boxes.empty());

  platform::KernelHandle process = 0;
  EXPECT_THROW(
      run_.ctx.os.shell.ExecuteForProcess(platform::shell::kMaskNoCloseProcess, u"open", kHelper,
                                          Text(), platform::shell::kShowNormal, &process),
      fake::Runaway);
  EXPECT_EQ(run_.fake.shell.error_boxes, std::vector<Text>{kHelper});
}

}  // namespace
}  // namespace ombrix
