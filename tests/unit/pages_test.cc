#include "links/pages.h"

#include <gtest/gtest.h>

#include "core/context.h"
#include "links/machine_id_extraction.h"
#include "ombrix/build_settings.h"
#include "platform/fake/fake_platform.h"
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
  PagesTest() {
    run_.fake.resources.Add(u"KEZREPLIB_DLL", Bytes{'M', 'Z', 0x90, 0});
    run_.fake.registry.SetString(RegRoot::LocalMachine, kVersionKey, u"UILanguage", u"ja-JP");
  }
  // The one link the page handed to the browser.
  Text OpenedLink() {
    EXPECT_EQ(run_.fake.shell.executions.size(), 1u);
    if (run_.fake.shell.executions.empty()) return Text();
    const auto& e = run_.fake.shell.executions[0];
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
    if (c.page == 0) {
      OpenInstallHelpPage(run.ctx, c.action, c.code, c.tag, c.reason);
    } else {
      EXPECT_TRUE(OpenUpgradeCancelPage(run.ctx, c.page == 1));
    }
    ASSERT_EQ(run.fake.shell.executions.size(), 1u);
    const Text link = run.fake.shell.executions[0].file;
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
    OpenInstallHelpPage(run.ctx, 1, c.code, u"", u"");
    ASSERT_EQ(run.fake.shell.executions.size(), 1u);
    EXPECT_NE(run.fake.shell.executions[0].file.find(c.expected), Text::npos)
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
