#include "prepare/shell_restart.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/context.h"
#include "platform/fake/fake_platform.h"
#include "stub_test_support.h"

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
    run_.fake.shell.windows[u"Progman"] = kDesktop;
    run_.fake.shell.window_processes[kDesktop] = kExplorerPid;
    run_.fake.shell.processes.insert(kExplorerPid);
  }
  // Anything at all that could start a program.
  bool AnythingStarted() const {
    return !run_.fake.shell.executions.empty() || !run_.fake.shell.token_launches.empty() ||
           !run_.fake.scheduler.registrations.empty();
  }
  std::size_t OpenHandles() const {
    return run_.fake.shell.OpenHandleCount() + run_.fake.registry.OpenKeyCount() +
           run_.fake.scheduler.LiveObjectCount() + run_.fake.com.LiveObjectCount();
  }

  test::FakeRun run_;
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
    test::FakeRun run;
    if (c.use_alternate) {
      run.fake.registry.SetDword(RegRoot::LocalMachine, kOptionKey, u"UseAlternateShell",
                                 *c.use_alternate);
    }
    if (c.alternate_shell) {
      run.fake.registry.SetString(RegRoot::LocalMachine, kSafeBootKey, u"AlternateShell",
                                  *c.alternate_shell);
    }
    if (c.system_ini) run.fake.files.AddTextFile(u"C:\\windows\\system.ini", *c.system_ini);
    EXPECT_EQ(RestartShellIfMissing(run.ctx), c.started) << c.name;
    EXPECT_EQ(run.fake.scheduler.registrations.size(), c.started ? 1u : 0u) << c.name;
    EXPECT_EQ(run.fake.registry.OpenKeyCount(), 0u) << c.name;
  }
}

// Winlogon's own setting names the shell before system.ini: the user's value
// (Vista and later), else the machine's in the native view, which a 32-bit
// program on 64-bit Windows reaches only with the 64-bit flag.
TEST_F(ShellRestartTest, WinlogonNamesTheShell) {
  using View = fake::FakeRegistry::View;
  constexpr char16_t kWinlogon[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
  struct Case {
    const char* name;
    bool windows64;
    std::uint32_t major;
    const char16_t* user;    // nullptr: no value
    const char16_t* native;  // the machine's value in the 64-bit (native) view
    const char16_t* wow;     // the machine's value in the 32-bit view
    const char* system_ini;  // nullptr: no file
    bool started;
  } cases[] = {
      {"32-bit: machine's Explorer", false, 6, nullptr, u"explorer.exe", nullptr, nullptr, true},
      {"32-bit: machine's custom shell", false, 6, nullptr, u"kiosk.exe", nullptr,
       "[boot]\r\nShell=explorer.exe\r\n", false},
      {"32-bit: machine's Explorer over system.ini", false, 6, nullptr, u"Explorer.exe", nullptr,
       "[boot]\r\nShell=progman.exe\r\n", true},
      {"32-bit: the user's custom shell", false, 6, u"kiosk.exe", u"explorer.exe", nullptr, nullptr,
       false},
      {"32-bit: the user's Explorer", false, 6, u"explorer", u"kiosk.exe", nullptr, nullptr, true},
      {"32-bit: an empty user value counts as none", false, 6, u"", u"explorer.exe", nullptr,
       nullptr, true},
      {"XP: no user shell", false, 5, u"kiosk.exe", u"explorer.exe", nullptr, nullptr, true},
      {"64-bit: custom shell in the native view", true, 6, nullptr, u"kiosk.exe", u"explorer.exe",
       "[boot]\r\nShell=explorer.exe\r\n", false},
      {"64-bit: Explorer in the native view", true, 6, nullptr, u"explorer.exe", u"kiosk.exe",
       nullptr, true},
      {"64-bit: only the 32-bit view's value, system.ini decides", true, 6, nullptr, nullptr,
       u"kiosk.exe", nullptr, true},
      {"64-bit: the user's custom shell", true, 6, u"kiosk.exe", u"explorer.exe", u"explorer.exe",
       nullptr, false},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    auto& registry = run.fake.registry;
    if (c.windows64) run.fake.Use64BitWindows();
    run.fake.system.version.major = c.major;
    if (c.user) registry.SetString(RegRoot::CurrentUser, kWinlogon, u"Shell", c.user);
    if (c.native)
      registry.SetString(RegRoot::LocalMachine, kWinlogon, u"Shell", c.native, View::k64);
    if (c.wow) registry.SetString(RegRoot::LocalMachine, kWinlogon, u"Shell", c.wow, View::k32);
    if (c.system_ini) run.fake.files.AddTextFile(u"C:\\windows\\system.ini", c.system_ini);
    EXPECT_EQ(RestartShellIfMissing(run.ctx), c.started) << c.name;
    EXPECT_EQ(registry.OpenKeyCount(), 0u) << c.name;
  }
}

// With the desktop there nothing starts, and a captured token is still closed.
TEST_F(ShellRestartTest, ExplorerRunningStartsNothingAndClosesTheToken) {
  RunDesktop();
  CaptureDesktopToken(run_.ctx);
  ASSERT_TRUE(run_.ctx.Prepare.DesktopToken.IsSet());
  EXPECT_FALSE(RestartShellIfMissing(run_.ctx));
  EXPECT_FALSE(AnythingStarted());
  EXPECT_FALSE(run_.ctx.Prepare.DesktopToken.IsSet());
  EXPECT_EQ(OpenHandles(), 0u);
}

// A desktop window that is already gone counts as no shell.
TEST_F(ShellRestartTest, DestroyedDesktopWindowCountsAsMissing) {
  RunDesktop();
  run_.fake.shell.destroyed_windows.insert(kDesktop);
  EXPECT_TRUE(RestartShellIfMissing(run_.ctx));
  EXPECT_EQ(run_.fake.scheduler.registrations.size(), 1u);
}

// Before Vista a plain shell execution starts Explorer; no token or task is used.
TEST_F(ShellRestartTest, WindowsXpUsesShellExecute) {
  run_.fake.system.version.major = 5;
  run_.fake.system.version.minor = 1;
  ASSERT_TRUE(RestartShellIfMissing(run_.ctx));
  ASSERT_EQ(run_.fake.shell.executions.size(), 1u);
  const auto& run = run_.fake.shell.executions[0];
  EXPECT_EQ(run.owner, 0u);
  EXPECT_EQ(run.verb, u"");
  EXPECT_EQ(run.file, kExplorerPath);
  EXPECT_EQ(run.parameters, u"");
  EXPECT_EQ(run.show, 5);
  EXPECT_TRUE(run_.fake.scheduler.registrations.empty());

  // ShellExecute's result counts as a start above 32 only.
  for (const auto& [result, started] : {std::pair{2u, false}, {32u, false}, {33u, true}}) {
    run_.fake.shell.results = {result};
    EXPECT_EQ(RestartShellIfMissing(run_.ctx), started) << result;
  }
}

// On Vista and later a captured desktop token starts Explorer as the user;
// the task is not needed and the token is closed afterwards.
TEST_F(ShellRestartTest, CapturedTokenStartsExplorerAsTheDesktopUser) {
  RunDesktop();
  CaptureDesktopToken(run_.ctx);
  EXPECT_EQ(run_.fake.shell.process_opens.at(0).access, 0x400u);
  EXPECT_EQ(run_.fake.shell.process_opens.at(0).process_id, kExplorerPid);
  EXPECT_EQ(run_.fake.shell.token_opens, std::vector<std::uint32_t>{2u});
  EXPECT_EQ(run_.fake.shell.OpenHandleCount(), 1u);  // only the duplicate is kept
  run_.fake.shell.windows.clear();                   // the removal took Explorer down

  EXPECT_TRUE(RestartShellIfMissing(run_.ctx));
  ASSERT_EQ(run_.fake.shell.token_launches.size(), 1u);
  EXPECT_EQ(run_.fake.shell.token_launches[0].command_line, kExplorerPath);
  EXPECT_TRUE(run_.fake.scheduler.registrations.empty());
  EXPECT_EQ(OpenHandles(), 0u);
}

// When the token start is not possible the task takes over.
TEST_F(ShellRestartTest, FailedTokenStartFallsBackToTheTask) {
  RunDesktop();
  CaptureDesktopToken(run_.ctx);
  run_.fake.shell.windows.clear();
  run_.fake.shell.has_create_process_with_token = false;
  EXPECT_TRUE(RestartShellIfMissing(run_.ctx));
  ASSERT_EQ(run_.fake.scheduler.registrations.size(), 1u);
  EXPECT_EQ(run_.fake.scheduler.registrations[0].definition.action_path, Text(kExplorerPath));
  EXPECT_EQ(OpenHandles(), 0u);
}

// The shell's path must fit 260 characters with its terminator: one of 259
// starts, one character more, or many more, start nothing.
TEST_F(ShellRestartTest, OverlongShellPathStartsNothing) {
  const struct {
    std::size_t length;  // of "%SystemRoot%\\Explorer.EXE" expanded
    bool started;
  } cases[] = {{259, true}, {260, false}, {276, false}};
  for (const auto& c : cases) {
    test::FakeRun run;
    run.fake.files.environment[u"systemroot"] = u"C:\\" + Text(c.length - 16, u'w');
    EXPECT_EQ(RestartShellIfMissing(run.ctx), c.started) << c.length;
    EXPECT_EQ(run.fake.scheduler.registrations.size(), c.started ? 1u : 0u) << c.length;
    EXPECT_TRUE(run.fake.shell.executions.empty() && run.fake.shell.token_launches.empty());
  }
}

// Only a window station a user sees, with a user logged on to the session,
// gets a shell: a deployment run as SYSTEM in a service's station starts
// nothing on any road, nor one at a desktop nobody is logged on to.
TEST_F(ShellRestartTest, OnlyAVisibleStationWithAUserGetsAShell) {
  constexpr std::uint32_t kVisible = platform::winsta::kVisible;
  struct Case {
    const char* name;
    std::optional<std::uint32_t> station_flags;  // nullopt: the query fails
    std::optional<Text> user;                    // nullopt: Terminal Services cannot say
    bool started;
  } cases[] = {
      {"the user's own desktop", kVisible, Text(u"Tester"), true},
      {"a service's station", 0u, Text(u"Tester"), false},
      {"a service's station, other flags", 0x6u, Text(u"SYSTEM"), false},
      {"station unreadable", std::nullopt, Text(u"Tester"), false},
      {"nobody logged on", kVisible, Text(), false},
      {"Terminal Services stopped", kVisible, std::nullopt, true},
  };
  for (const std::uint32_t major : {5u, 6u}) {
    for (const auto& c : cases) {
      test::FakeRun run;
      run.fake.system.version.major = major;
      run.fake.sessions.window_station_flags = c.station_flags;
      run.fake.sessions.user = c.user;
      run.fake.shell.windows[u"Progman"] = kDesktop;
      run.fake.shell.window_processes[kDesktop] = kExplorerPid;
      run.fake.shell.processes.insert(kExplorerPid);
      CaptureDesktopToken(run.ctx);
      run.fake.shell.windows.clear();
      EXPECT_EQ(RestartShellIfMissing(run.ctx), c.started) << c.name << ", major " << major;
      const bool anything = !run.fake.shell.executions.empty() ||
                            !run.fake.shell.token_launches.empty() ||
                            !run.fake.scheduler.registrations.empty();
      EXPECT_EQ(anything, c.started) << c.name << ", major " << major;
      EXPECT_FALSE(run.ctx.Prepare.DesktopToken.IsSet()) << c.name;
      EXPECT_EQ(run.fake.shell.OpenHandleCount(), 0u) << c.name;
    }
  }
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
    test::FakeRun run;
    run.fake.shell.windows[u"Progman"] = kDesktop;
    run.fake.shell.window_processes[kDesktop] = kExplorerPid;
    run.fake.shell.processes.insert(kExplorerPid);
    c.spoil(run.fake.shell);
    CaptureDesktopToken(run.ctx);
    EXPECT_FALSE(run.ctx.Prepare.DesktopToken.IsSet()) << c.name;
    EXPECT_EQ(run.fake.shell.OpenHandleCount(), 0u) << c.name;
  }
}

}  // namespace
}  // namespace ombrix
