#include "links/pages.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "links/machine_id_extraction.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"
#include "platform/fake/fake_platform.h"
#include "prepare/shell_restart.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using platform::RegRoot;
constexpr char16_t kVersionKey[] = u"Software\\Ombrix\\Kelvane\\12.0";
// The install information of the fake machine with the library's identifier,
// after the language parameter.
constexpr char16_t kInfoAfterLanguage[] = u"&ob_product=obk2012&x-sid=1%5fobk2012x%5f";
constexpr char16_t kMid[] = u"&ob_mid=NWIyYzBlOGYxNGQzYTljN2U2MWYwYjJkNGM4YTdlOTM~";

class PagesTest : public testing::Test {
 protected:
  // An elevated run on a machine whose user's desktop runs.
  PagesTest() {
    run_.fake.resources.Add(u"KEZREPLIB_DLL", Bytes{'M', 'Z', 0x90, 0});
    run_.fake.registry.SetString(RegRoot::LocalMachine, kVersionKey, u"UILanguage", u"ja-JP");
    run_.ShowDesktop();
  }
  // The one link the page handed to the browser, through the desktop's shell.
  Text OpenedLink() {
    const auto& executions = run_.fake.shell.desktop_shell_executions;
    EXPECT_EQ(executions.size(), 1u);
    EXPECT_TRUE(run_.fake.shell.executions.empty());
    if (executions.empty()) return Text();
    const auto& e = executions[0];
    EXPECT_EQ(e.verb, u"open");
    EXPECT_EQ(e.parameters, u"");
    EXPECT_EQ(e.show, platform::shell::kShowNormal);
    return e.file;
  }
  static Text Host() { return settings::kLinkHost; }

  test::FakeRun run_;
};

// The whole install-help link of a declined elevation: reason right after
// the error code, then the web-installer value, the action and the
// collected install information.
TEST_F(PagesTest, InstallHelpLinkInFull) {
  OpenInstallHelpPage(run_.ctx, 1, 1602, u"de-DE", u"uac");
  EXPECT_EQ(OpenedLink(),
            Host() +
                u"/link/?target=installhelp&errorcode=1602&ob_cr=uac&ob_wi=0&action=1"
                u"&os_ver=6.1.7601&os_x64=0&os_sp=1.0&os_id=48&os_suite=256&os_syslang=en-US"
                u"&os_ulang=en-US&os_ucountry=US&ob_version=12.0.1042.7&ob_lang=de-DE" +
                kInfoAfterLanguage + u"de-de%5f1" + kMid);
  EXPECT_EQ(run_.fake.registry.GetString(RegRoot::LocalMachine, kVersionKey, u"MID"),
            Text(kMid).substr(8));
}

// Each caller's page: the target, its own parameters, and the language the
// install information reports (the caller's tag on failures, the product's
// stored one after a success or for the upgrade page).
TEST_F(PagesTest, LinkOfEachCaller) {
  const struct {
    const char* caller;
    int page;  // 0 install help, 1 upgrade with version, 2 upgrade without
    std::int32_t action;
    std::uint32_t code;
    Text tag, reason;
    Text head;
    Text language;
  } kCases[] = {
      {"elevation: no rights on XP", 0, 1, 1602, u"de-DE", u"xp",
       u"/link/?target=installhelp&errorcode=1602&ob_cr=xp&ob_wi=0&action=1", u"de-DE"},
      {"web-installer notice", 0, 1, 1602, u"fr-FR", u"wi",
       u"/link/?target=installhelp&errorcode=1602&ob_cr=wi&ob_wi=0&action=1", u"fr-FR"},
      {"language choice aborted", 0, 3, 1602, u"es-ES", u"",
       u"/link/?target=installhelp&errorcode=1602&ob_wi=0&action=3", u"es-ES"},
      {"installation failed", 0, 2, 1603, u"it-IT", u"",
       u"/link/?target=installhelp&errorcode=1603&ob_wi=0&action=2", u"it-IT"},
      {"installation succeeded", 0, 1, 0, u"de-DE", u"",
       u"/link/?target=installhelp&errorcode=0&ob_wi=0&action=1", u"ja-JP"},
      {"upgrade cancelled in the installer", 1, 0, 0, u"", u"",
       u"/link/?target=cancelationduringupgrade&uninstalledversion=10", u"ja-JP"},
      {"removal or welcome page cancelled", 2, 0, 0, u"", u"",
       u"/link/?target=cancelationduringupgrade", u"ja-JP"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.caller);
    test::FakeRun run;
    run.fake.registry.SetString(RegRoot::LocalMachine, kVersionKey, u"UILanguage", u"ja-JP");
    run.ctx.Installed.InstalledMajorVersion = kMajor2011;
    run.ShowDesktop();
    if (c.page == 0) {
      OpenInstallHelpPage(run.ctx, c.action, c.code, c.tag, c.reason);
    } else {
      EXPECT_TRUE(OpenUpgradeCancelPage(run.ctx, c.page == 1));
    }
    ASSERT_EQ(run.fake.shell.desktop_shell_executions.size(), 1u);
    const Text link = run.fake.shell.desktop_shell_executions[0].file;
    EXPECT_EQ(link.rfind(Host() + c.head + u"&os_ver=6.1.7601&", 0), 0u) << Utf8FromText(link);
    EXPECT_NE(link.find(u"&ob_lang=" + c.language + u"&"), Text::npos) << Utf8FromText(link);
    if (c.reason.empty()) {
      EXPECT_EQ(link.find(u"ob_cr"), Text::npos);
    }
  }
}

// The web-installer value follows the start options; the error code is
// unsigned decimal.
TEST_F(PagesTest, WebInstallerValueAndErrorCode) {
  const struct {
    bool web, admin, no_dialog;
    std::uint32_t code;
    Text expected;
  } kCases[] = {
      {false, false, false, 1603, u"errorcode=1603&ob_wi=0&"},
      {true, false, false, 1602, u"errorcode=1602&ob_wi=1&"},
      {true, true, false, 1602, u"errorcode=1602&ob_wi=2&"},
      {true, false, true, 1602, u"errorcode=1602&ob_wi=3&"},
      {false, false, false, 0xFFFFFFFF, u"errorcode=4294967295&ob_wi=0&"},
  };
  for (const auto& c : kCases) {
    test::FakeRun run;
    run.ctx.Options.WebInstaller = c.web;
    run.ctx.Options.WebInstallerAdmin = c.admin;
    run.ctx.Options.WebInstallerNoDialog = c.no_dialog;
    run.ShowDesktop();
    OpenInstallHelpPage(run.ctx, 1, c.code, u"", u"");
    ASSERT_EQ(run.fake.shell.desktop_shell_executions.size(), 1u);
    EXPECT_NE(run.fake.shell.desktop_shell_executions[0].file.find(c.expected), Text::npos)
        << Utf8FromText(c.expected);
  }
}

// Before the 2010 generation there is no upgrade page: nothing is collected,
// written out or opened.
TEST_F(PagesTest, NoUpgradePageForOlderGenerations) {
  run_.ctx.Installed.InstalledMajorVersion = 8;
  EXPECT_FALSE(OpenUpgradeCancelPage(run_.ctx, true));
  EXPECT_TRUE(run_.fake.shell.executions.empty());
  EXPECT_TRUE(run_.fake.library.loaded_paths.empty());
  EXPECT_TRUE(run_.fake.files.FilesIn(run_.fake.files.temp_path).empty());
}

// Without a default browser the file manager gets the link, quoted for the
// install-help page and bare for the upgrade page.
TEST_F(PagesTest, FileManagerFallback) {
  run_.fake.security.elevation = platform::token::kElevationLimited;
  run_.fake.shell.results = {32, 33, 2, 33};
  OpenInstallHelpPage(run_.ctx, 1, 1602, u"", u"uac");
  run_.ctx.Installed.InstalledMajorVersion = kMajor2010;
  EXPECT_TRUE(OpenUpgradeCancelPage(run_.ctx, false));
  const auto& e = run_.fake.shell.executions;
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1].file, u"C:\\windows\\explorer.exe");
  EXPECT_EQ(e[1].parameters, u"\"" + e[0].file + u"\"");
  EXPECT_EQ(e[1].verb, u"open");
  EXPECT_EQ(e[3].file, u"C:\\windows\\explorer.exe");
  EXPECT_EQ(e[3].parameters, e[2].file);
}

// Which road a page takes. An elevated run on Vista and later whose desktop
// user has fewer rights hands it to that user's shell (the link, then the
// file manager with the link), else starts the file manager with the user's
// token (Explorer's, or the one captured before Explorer went), else through
// the task that runs it unelevated as the session's user, else opens
// nothing. Where Explorer runs as elevated as the stub, where no desktop
// window, no token and no task serve, and in unelevated runs and on XP, the
// run opens it itself. A run nobody sees (a service's
// window station, a session without a user) takes only the task, for the
// session's user where one is logged on.
TEST(PagesRoadTest, ElevatedRunsOpenPagesAsTheDesktopUser) {
  constexpr std::uint32_t kLimited = platform::token::kElevationLimited;
  constexpr std::uint32_t kFull = platform::token::kElevationFull;
  constexpr std::int32_t kFailed = platform::hresult::kEFail;
  constexpr platform::WindowId kDesktop = 0x10010;
  constexpr std::uint32_t kExplorerPid = 1234;
  enum Road { kOwnShell, kDesktopShell, kDesktopShellFileManager, kToken, kTask, kNothing };
  constexpr std::uint32_t kVisible = platform::winsta::kVisible;
  constexpr std::uint32_t kSystem = platform::token::kElevationDefault;
  enum Desktop { kNoDesktop, kUsersDesktop, kElevatedDesktop, kClosedDesktop };
  const struct {
    const char* name;
    std::uint32_t major;
    std::uint32_t elevation;
    Desktop desktop;
    std::deque<std::int32_t> answers;  // of the desktop shell's ShellExecute
    bool captured;                     // a token taken before Explorer went
    Road road;
    std::optional<std::uint32_t> station = platform::winsta::kVisible;  // nullopt: unreadable
    std::optional<Text> user = Text(u"Tester");                         // of the session
    const char* task_failure = nullptr;  // a scheduler step that fails
  } cases[] = {
      {"unelevated", 6, kLimited, kUsersDesktop, {}, false, kOwnShell},
      {"UAC off", 6, platform::token::kElevationDefault, kUsersDesktop, {}, false, kOwnShell},
      {"XP", 5, kFull, kUsersDesktop, {}, false, kOwnShell},
      {"elevated", 6, kFull, kUsersDesktop, {}, false, kDesktopShell},
      {"token kind unreadable", 6, 0, kUsersDesktop, {}, false, kDesktopShell},
      {"elevated, no default browser",
       6,
       kFull,
       kUsersDesktop,
       {kFailed},
       false,
       kDesktopShellFileManager},
      {"elevated, the shell refuses", 6, kFull, kUsersDesktop, {kFailed, kFailed}, false, kToken},
      {"elevated, another user's desktop", 6, kFull, kClosedDesktop, {}, false, kDesktopShell},
      {"elevated, another user's desktop refuses",
       6,
       kFull,
       kClosedDesktop,
       {kFailed, kFailed},
       false,
       kTask},
      {"elevated, another user's desktop refuses, the scheduler too",
       6,
       kFull,
       kClosedDesktop,
       {kFailed, kFailed},
       false,
       kNothing,
       kVisible,
       Text(u"Tester"),
       "Connect"},
      {"elevated, Explorer elevated too", 6, kFull, kElevatedDesktop, {}, false, kOwnShell},
      {"elevated, Explorer gone, token", 6, kFull, kNoDesktop, {}, true, kToken},
      {"elevated, Explorer gone, no token", 6, kFull, kNoDesktop, {}, false, kTask},
      {"elevated, Explorer gone, the scheduler refuses",
       6,
       kFull,
       kNoDesktop,
       {},
       false,
       kOwnShell,
       kVisible,
       Text(u"Tester"),
       "RegisterTaskDefinition"},
      {"elevated, Explorer gone, the session's user unreadable",
       6,
       kFull,
       kNoDesktop,
       {},
       false,
       kOwnShell,
       kVisible,
       std::nullopt},
      {"SYSTEM in a service's station, nobody in its session",
       6,
       kSystem,
       kNoDesktop,
       {},
       false,
       kNothing,
       0u,
       Text()},
      {"SYSTEM in a service's station of the console's session (XP)",
       5,
       kSystem,
       kUsersDesktop,
       {},
       false,
       kTask,
       0u},
      {"SYSTEM in a service's station, the scheduler missing (XP)",
       5,
       kSystem,
       kUsersDesktop,
       {},
       false,
       kNothing,
       0u,
       Text(u"Tester"),
       "CreateService"},
      {"window station unreadable", 6, kSystem, kNoDesktop, {}, false, kTask, std::nullopt},
      {"a visible station, nobody logged on",
       6,
       kFull,
       kUsersDesktop,
       {},
       false,
       kNothing,
       kVisible,
       Text()},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    run.fake.resources.Add(u"KEZREPLIB_DLL", Bytes{'M', 'Z', 0x90, 0});
    run.fake.system.version.major = c.major;
    run.fake.security.elevation = c.elevation;
    auto& shell = run.fake.shell;
    shell.window_processes[kDesktop] = kExplorerPid;
    shell.processes.insert(kExplorerPid);
    if (c.captured) {
      shell.windows[u"Progman"] = kDesktop;
      CaptureDesktopToken(run.ctx);
      ASSERT_TRUE(run.ctx.Prepare.DesktopToken.IsSet()) << c.name;
      shell.windows.clear();
    }
    if (c.desktop != kNoDesktop) shell.windows[u"Progman"] = kDesktop;
    if (c.desktop == kElevatedDesktop) shell.desktop_token_elevation = kFull;
    if (c.desktop == kClosedDesktop) shell.processes.clear();
    shell.desktop_shell_results = c.answers;
    run.fake.sessions.window_station_flags = c.station;
    run.fake.sessions.user = c.user;
    if (c.task_failure) run.fake.scheduler.failures[c.task_failure] = platform::hresult::kEFail;
    OpenInstallHelpPage(run.ctx, 1, 1602, u"", u"uac");

    const Text head = Text(settings::kLinkHost) + u"/link/?target=installhelp&";
    ASSERT_EQ(shell.executions.size(), c.road == kOwnShell ? 1u : 0u) << c.name;
    if (c.road == kOwnShell) {
      EXPECT_EQ(shell.executions[0].file.rfind(head, 0), 0u);
    }
    const auto& desktop = shell.desktop_shell_executions;
    if (c.road == kDesktopShell || c.road == kDesktopShellFileManager) {
      ASSERT_EQ(desktop.size(), c.road == kDesktopShell ? 1u : 2u) << c.name;
      EXPECT_EQ(desktop[0].verb, u"open");
      EXPECT_EQ(desktop[0].file.rfind(head, 0), 0u);
      EXPECT_EQ(desktop[0].parameters, u"");
      EXPECT_EQ(desktop[0].show, platform::shell::kShowNormal);
    }
    if (c.road == kDesktopShellFileManager) {
      EXPECT_EQ(desktop[1].file, u"C:\\windows\\explorer.exe");
      EXPECT_EQ(desktop[1].parameters, u"\"" + desktop[0].file + u"\"");
    }
    ASSERT_EQ(shell.token_launches.size(), c.road == kToken ? 1u : 0u) << c.name;
    if (c.road == kToken) {
      EXPECT_TRUE(shell.token_launches[0].primary);
      const Text& line = shell.token_launches[0].command_line;
      EXPECT_EQ(line.rfind(u"\"C:\\windows\\explorer.exe\" \"" + head, 0), 0u)
          << Utf8FromText(line);
      EXPECT_EQ(line.back(), u'"');
    }
    const auto& tasks = run.fake.scheduler.registrations;
    ASSERT_EQ(tasks.size(), c.road == kTask ? 1u : 0u) << c.name;
    if (c.road == kTask) {
      EXPECT_EQ(tasks[0].name, settings::kPageTaskName);
      EXPECT_EQ(tasks[0].user, Text(u"TESTPC\\Tester"));
      EXPECT_EQ(tasks[0].logon_type, platform::task::kLogonInteractiveToken);
      const auto& task = tasks[0].definition;
      EXPECT_EQ(task.run_level, platform::task::kRunLevelLua);
      EXPECT_EQ(task.delete_expired_task_after, Text(u"PT0S"));
      EXPECT_EQ(task.action_path, Text(u"C:\\windows\\explorer.exe"));
      const Text arguments = task.action_arguments.value_or(Text());
      EXPECT_EQ(arguments.rfind(u"\"" + head, 0), 0u) << Utf8FromText(arguments);
      EXPECT_EQ(arguments.back(), u'"');
    }
    EXPECT_EQ(run.fake.scheduler.LiveObjectCount(), 0u) << c.name;
    EXPECT_EQ(run.fake.com.ApartmentDepth(), 0) << c.name;
    run.ctx.Prepare.DesktopToken.Reset();
    EXPECT_EQ(shell.OpenHandleCount(), 0u) << c.name;
  }
}

// The file manager comes from the shared Windows folder; when that cannot
// be read, from the Windows folder; when neither can, it is not started.
TEST(PagesFileManagerFolderTest, SharedWindowsFolderFirst) {
  struct Case {
    const char16_t* system_windows;
    const char16_t* windows;
    const char16_t* expected;  // null: no second launch
  };
  static const Case kCases[] = {
      {u"C:\\WINDOWS", u"C:\\Users\\Tester\\WINDOWS", u"C:\\WINDOWS\\explorer.exe"},
      {u"", u"D:\\Windows", u"D:\\Windows\\explorer.exe"},
      {u"", u"", nullptr},
  };
  for (const auto& c : kCases) {
    test::FakeRun run;
    // An elevated run needs the shared Windows folder for its own temporary
    // folder; the shell's folder is what is asked here.
    run.fake.security.administrator = false;
    run.fake.security.elevation = platform::token::kElevationLimited;
    run.fake.resources.Add(u"KEZREPLIB_DLL", Bytes{'M', 'Z', 0x90, 0});
    run.fake.files.system_windows_directory = c.system_windows;
    run.fake.files.windows_directory = c.windows;
    run.fake.shell.results = {2, 33};
    OpenInstallHelpPage(run.ctx, 1, 1602, u"", u"");
    const auto& e = run.fake.shell.executions;
    ASSERT_EQ(e.size(), c.expected ? 2u : 1u) << Utf8FromText(c.windows);
    if (c.expected) {
      EXPECT_EQ(e[1].file, c.expected);
    }
  }
}

// Two links in one run write the library out once, keep its file for the
// process, and load it twice from that one file.
TEST_F(PagesTest, LibraryWrittenOnceLoadedPerLink) {
  OpenInstallHelpPage(run_.ctx, 1, 1602, u"", u"");
  OpenInstallHelpPage(run_.ctx, 1, 0, u"", u"");
  ASSERT_EQ(run_.fake.library.loaded_paths.size(), 2u);
  const Text library = run_.fake.library.loaded_paths[0];
  EXPECT_EQ(run_.fake.library.loaded_paths[1], library);
  EXPECT_EQ(run_.ctx.Links.MachineIdLibraryPath, library);
  ASSERT_TRUE(run_.fake.files.GetFile(library).has_value());
  EXPECT_EQ(run_.fake.files.GetFile(library)->data, (Bytes{'M', 'Z', 0x90, 0}));
  EXPECT_EQ(run_.fake.files.kept_delete_on_close.size(), 1u);
  EXPECT_TRUE(run_.fake.files.FilesIn(run_.fake.files.temp_path).empty())
      << "the databases are gone";
  EXPECT_EQ(run_.fake.files.FilesIn(run_.ctx.TempFiles.PrivateFolder.Path).size(), 1u)
      << "the library stays in the run's own folder";
  EXPECT_EQ(run_.fake.library.loaded_now, 0);
}

// A library that cannot be written out leaves no file and no path; the next
// call tries again, and "ob_mid" falls back to the stored value meanwhile.
TEST_F(PagesTest, ExtractionFailureRetriesLater) {
  run_.fake.resources.Remove(u"KEZREPLIB_DLL");
  run_.fake.registry.SetString(RegRoot::LocalMachine, kVersionKey, u"MID", u"QUJD");
  EXPECT_EQ(ExtractMachineIdLibrary(run_.ctx), u"");
  EXPECT_TRUE(run_.fake.files.FilesIn(run_.fake.files.temp_path).empty());
  OpenInstallHelpPage(run_.ctx, 1, 1602, u"", u"");
  EXPECT_TRUE(run_.fake.library.loaded_paths.empty());
  EXPECT_NE(OpenedLink().find(u"&ob_mid=QUJD"), Text::npos);

  run_.fake.resources.Add(u"KEZREPLIB_DLL", Bytes{'M', 'Z'});
  const Text path = ExtractMachineIdLibrary(run_.ctx);
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(ExtractMachineIdLibrary(run_.ctx), path);
  EXPECT_EQ(run_.fake.files.kept_delete_on_close.size(), 1u);
}

// No temporary file at all is the one fatal case.
TEST_F(PagesTest, NoTemporaryFileIsFatal) {
  run_.fake.files.read_only_directories.insert(u"C:\\windows\\Temp");
  EXPECT_THROW(ExtractMachineIdLibrary(run_.ctx), fake::ProcessExit);
}

}  // namespace
}  // namespace ombrix
