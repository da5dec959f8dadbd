#include "prepare/shell_restart.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/context.h"
#include "platform/fake/fake_platform.h"

namespace ombrix {
namespace {

using platform::RegRoot;

constexpr char16_t kOptionKey[] = u"SYSTEM\\CurrentControlSet\\Control\\SafeBoot\\Option";
constexpr char16_t kSafeBootKey[] = u"SYSTEM\\CurrentControlSet\\Control\\SafeBoot";
constexpr char16_t kExplorerPath[] = u"C:\\windows\\Explorer.EXE";
constexpr platform::WindowId kDesktop = 0x10010;
constexpr std::uint32_t kExplorerPid = 1234;

class ShellRestartTest : public testing::Test {
 protected:
  void RunDesktop() {
    fake_.shell.windows[u"Progman"] = kDesktop;
    fake_.shell.window_processes[kDesktop] = kExplorerPid;
    fake_.shell.processes.insert(kExplorerPid);
  }
  // Anything at all that could start a program.
  bool AnythingStarted() const {
    return !fake_.shell.executions.empty() || !fake_.shell.token_launches.empty() ||
           !fake_.scheduler.registrations.empty();
  }
  std::size_t OpenHandles() const {
    return fake_.shell.OpenHandleCount() + fake_.registry.OpenKeyCount() +
           fake_.scheduler.LiveObjectCount() + fake_.com.LiveObjectCount();
  }

  fake::FakePlatform fake_;
  Context ctx_{fake_.platform()};
};

// Which configured shell names count as Explorer, from safe-mode registry
// values and system.ini; with Explorer gone only those start it.
TEST_F(ShellRestartTest, OnlyExplorerAsConfiguredShellIsStarted) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> use_alternate;  // nullopt: not in safe mode
    std::optional<Text> alternate_shell;
    std::optional<std::string> system_ini;
    bool started;
  } cases[] = {
      {"no system.ini: the default", std::nullopt, std::nullopt, std::nullopt, true},
      {"Explorer.exe", std::nullopt, std::nullopt, "[boot]\r\nShell=Explorer.exe\r\n", true},
      {"EXPLORER", std::nullopt, std::nullopt, "[boot]\r\nshell=EXPLORER\r\n", true},
      {"another shell", std::nullopt, std::nullopt, "[boot]\r\nShell=progman.exe\r\n", false},
      {"an empty shell", std::nullopt, std::nullopt, "[boot]\r\nShell=\r\n", false},
      {"a path to explorer", std::nullopt, std::nullopt,
       "[boot]\r\nShell=C:\\windows\\explorer.exe\r\n", false},
      {"safe mode, command prompt", 1, Text(u"cmd.exe"), std::nullopt, false},
      {"safe mode, explorer as alternate", 1, Text(u"explorer.exe"),
       "[boot]\r\nShell=progman.exe\r\n", true},
      {"safe mode without alternate", 0, Text(u"cmd.exe"), std::nullopt, true},
      {"safe mode, alternate missing", 1, std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    fake::FakePlatform fake;
    Context ctx(fake.platform());
    if (c.use_alternate) {
      fake.registry.SetDword(RegRoot::LocalMachine, kOptionKey, u"UseAlternateShell",
                             *c.use_alternate);
    }
    if (c.alternate_shell) {
      fake.registry.SetString(RegRoot::LocalMachine, kSafeBootKey, u"AlternateShell",
                              *c.alternate_shell);
    }
    if (c.system_ini) fake.files.AddTextFile(u"C:\\windows\\system.ini", *c.system_ini);
    EXPECT_EQ(RestartShellIfMissing(ctx), c.started) << c.name;
    EXPECT_EQ(fake.scheduler.registrations.size(), c.started ? 1u : 0u) << c.name;
    EXPECT_EQ(fake.registry.OpenKeyCount(), 0u) << c.name;
  }
}

// With the desktop there nothing starts, and a captured token is still closed.
TEST_F(ShellRestartTest, ExplorerRunningStartsNothingAndClosesTheToken) {
  RunDesktop();
  CaptureDesktopToken(ctx_);
  ASSERT_TRUE(ctx_.Prepare.DesktopToken.IsSet());
  EXPECT_FALSE(RestartShellIfMissing(ctx_));
  EXPECT_FALSE(AnythingStarted());
  EXPECT_FALSE(ctx_.Prepare.DesktopToken.IsSet());
  EXPECT_EQ(OpenHandles(), 0u);
}

// A desktop window that is already gone counts as no shell.
TEST_F(ShellRestartTest, DestroyedDesktopWindowCountsAsMissing) {
  RunDesktop();
  fake_.shell.destroyed_windows.insert(kDesktop);
  EXPECT_TRUE(RestartShellIfMissing(ctx_));
  EXPECT_EQ(fake_.scheduler.registrations.size(), 1u);
}

// Before Vista a plain shell execution starts Explorer; no token or task is used.
TEST_F(ShellRestartTest, WindowsXpUsesShellExecute) {
  fake_.system.version.major = 5;
  fake_.system.version.minor = 1;
  ASSERT_TRUE(RestartShellIfMissing(ctx_));
  ASSERT_EQ(fake_.shell.executions.size(), 1u);
  const auto& run = fake_.shell.executions[0];
  EXPECT_EQ(run.owner, 0u);
  EXPECT_EQ(run.verb, u"");
  EXPECT_EQ(run.file, kExplorerPath);
  EXPECT_EQ(run.parameters, u"");
  EXPECT_EQ(run.show, 5);
  EXPECT_TRUE(fake_.scheduler.registrations.empty());

  fake_.shell.results = {2};  // ERROR_FILE_NOT_FOUND
  EXPECT_FALSE(RestartShellIfMissing(ctx_));
}

// On Vista and later a captured desktop token starts Explorer as the user;
// the task is not needed and the token is closed afterwards.
TEST_F(ShellRestartTest, CapturedTokenStartsExplorerAsTheDesktopUser) {
  RunDesktop();
  CaptureDesktopToken(ctx_);
  EXPECT_EQ(fake_.shell.process_opens.at(0).access, 0x400u);
  EXPECT_EQ(fake_.shell.process_opens.at(0).process_id, kExplorerPid);
  EXPECT_EQ(fake_.shell.token_opens, std::vector<std::uint32_t>{2u});
  EXPECT_EQ(fake_.shell.OpenHandleCount(), 1u);  // only the duplicate is kept
  fake_.shell.windows.clear();                   // the removal took Explorer down

  EXPECT_TRUE(RestartShellIfMissing(ctx_));
  ASSERT_EQ(fake_.shell.token_launches.size(), 1u);
  EXPECT_EQ(fake_.shell.token_launches[0].command_line, kExplorerPath);
  EXPECT_TRUE(fake_.scheduler.registrations.empty());
  EXPECT_EQ(OpenHandles(), 0u);
}

// When the token start is not possible the task takes over.
TEST_F(ShellRestartTest, FailedTokenStartFallsBackToTheTask) {
  RunDesktop();
  CaptureDesktopToken(ctx_);
  fake_.shell.windows.clear();
  fake_.shell.has_create_process_with_token = false;
  EXPECT_TRUE(RestartShellIfMissing(ctx_));
  ASSERT_EQ(fake_.scheduler.registrations.size(), 1u);
  EXPECT_EQ(fake_.scheduler.registrations[0].definition.action_path, Text(kExplorerPath));
  EXPECT_EQ(OpenHandles(), 0u);
}

// A shell path that does not fit 260 characters starts nothing.
TEST_F(ShellRestartTest, OverlongShellPathStartsNothing) {
  fake_.files.environment[u"systemroot"] = u"C:\\" + Text(260, u'w');
  EXPECT_FALSE(RestartShellIfMissing(ctx_));
  EXPECT_FALSE(AnythingStarted());
}

// Each failing step of the capture leaves no token and no open handle.
TEST_F(ShellRestartTest, CaptureFailuresLeaveNoTokenOrHandle) {
  struct Case {
    const char* name;
    void (*spoil)(fake::FakeShell&);
  } cases[] = {
      {"no desktop window", [](fake::FakeShell& s) { s.windows.clear(); }},
      {"window gone", [](fake::FakeShell& s) { s.destroyed_windows.insert(kDesktop); }},
      {"no process id", [](fake::FakeShell& s) { s.window_processes.clear(); }},
      {"process not openable", [](fake::FakeShell& s) { s.processes.clear(); }},
      {"token not openable", [](fake::FakeShell& s) { s.fail_open_token = true; }},
      {"no duplicate", [](fake::FakeShell& s) { s.fail_duplicate_token = true; }},
  };
  for (const auto& c : cases) {
    fake::FakePlatform fake;
    Context ctx(fake.platform());
    fake.shell.windows[u"Progman"] = kDesktop;
    fake.shell.window_processes[kDesktop] = kExplorerPid;
    fake.shell.processes.insert(kExplorerPid);
    c.spoil(fake.shell);
    CaptureDesktopToken(ctx);
    EXPECT_FALSE(ctx.Prepare.DesktopToken.IsSet()) << c.name;
    EXPECT_EQ(fake.shell.OpenHandleCount(), 0u) << c.name;
  }
}

}  // namespace
}  // namespace ombrix
