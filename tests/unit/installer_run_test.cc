#include "install/installer_run.h"

#include "core/exit_codes.h"
#include "core/failure.h"
#include "dialog_test_support.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"
#include "tests/unit/install_fixture.h"

namespace ombrix {
namespace {

using platform::RegRoot;
namespace msi = platform::msi;
namespace error = platform::error;

constexpr char16_t kSession1[] = u"SOFTWARE\\Ombrix\\Kelvane\\SIDData\\1";
constexpr char16_t kVersionKey[] = u"SOFTWARE\\Ombrix\\Kelvane\\12.0";
const Bytes kBase = {'b', 'a', 's', 'e'};
const Bytes kGerman = {'d', 'e'};
const Bytes kSpanish = {'e', 's'};
const Bytes kToolbar = {'M', 'Z'};

fake::FakeInstaller::Package Package(const Text& code, std::uint32_t result) {
  fake::FakeInstaller::Package package;
  package.product_code = code;
  package.version = u"12.0.1042.7";
  package.result = result;
  return package;
}

// A machine with the stub's carried packages (German and Spanish packs), an
// unattended run with no toolbar offer, and the session key in place.
struct Machine : test::FakeRun {
  Machine() {
    ShowDesktop();
    fake.resources.Add(u"MSI", kBase);
    fake.resources.Add(u"OBLANGPACK_DE_DE", kGerman);
    fake.resources.Add(u"OBLANGPACK_ES_ES", kSpanish);
    fake.resources.Add(u"KEZ_TOOLBAR", kToolbar);
    fake.files.AddFile(fake.files.module_file_name, {'M', 'Z'});
    Results(0, 0, 0);
    fake.registry.CreateKeyForTest(RegRoot::LocalMachine, kSession1);
    ctx.Options.Silent = u"1";
    ctx.Toolbar.ToolbarMode = kToolbarDeclined;
    ctx.Installed.Action = kActionNotInstalled;
  }
  void Results(std::uint32_t german, std::uint32_t spanish, std::uint32_t base) {
    fake.installer.DefinePackage(kGerman, Package(settings::kLanguagePackProductCodes[1], german));
    fake.installer.DefinePackage(kSpanish,
                                 Package(settings::kLanguagePackProductCodes[4], spanish));
    fake.installer.DefinePackage(kBase, Package(settings::kProductCode, base));
  }
  // Runs the installer; the exit code when it ended the process.
  std::optional<std::uint32_t> Install() {
    return ExitOf([&] { RunInstaller(ctx); });
  }
  std::vector<Bytes> Installed() const {
    std::vector<Bytes> packages;
    for (const auto& call : fake.installer.installs) packages.push_back(call.package_bytes);
    return packages;
  }
  bool CurSidSet() const {
    return fake.registry.GetValue(RegRoot::LocalMachine, kVersionKey, u"CurSID").has_value();
  }
  // The toolbar installers left in the temporary folder.
  int ToolbarInstallers() const {
    int count = 0;
    for (const Text& file : fake.files.FilesIn(ctx.TempFiles.PrivateFolder.Path)) {
      count += file.size() > 4 && file.substr(file.size() - 4) == u".exe";
    }
    return count;
  }
};

class InstallerRunTest : public testing::Test, public Machine {};

// The base package's property string and UI level for run modes and options.
TEST(InstallerRunPropertiesTest, BasePropertyStringPerRunMode) {
  struct Case {
    const char* what;
    std::function<void(Context&)> setup;
    Text properties;
    int level;
  } cases[] = {
      {"/silent", [](Context&) {},
       u" LANGSTRING=silent USERDEFINST=0 AFFILIATEID=1 AFFILIATEIDFLAGS=#64 TRANSFORMS=:silent "
       u"SHOW_KEZ=0 FASTOEM=1",
       msi::kUiLevelNone},
      {"/noui /bpprops A=1 B=2",
       [](Context& c) {
         c.Options.Silent.clear();
         c.Options.NoUi = u"1";
         c.Options.BasePackageProperties = u"A=1 B=2 ";
       },
       u"A=1 B=2  LANGSTRING=silent USERDEFINST=0 AFFILIATEID=1 AFFILIATEIDFLAGS=#64 "
       u"TRANSFORMS=:silent SHOW_KEZ=0 FASTOEM=1",
       msi::kUiLevelNone},
      {"/reducedui",
       [](Context& c) {
         c.Options.Silent.clear();
         c.Options.ReducedUi = u"1";
       },
       u" LANGSTRING=silent USERDEFINST=0 AFFILIATEID=1 AFFILIATEIDFLAGS=#64 TRANSFORMS=:silent "
       u"SHOW_KEZ=0",
       msi::kUiLevelBasic},
      {"2010 generation installed, affiliate tag",
       [](Context& c) {
         c.Installed.InstalledMajorVersion = kMajor2010;
         c.Affiliate.PropertyText = u"AFFILIATEID=1004711 AFFILIATEIDFLAGS=#8";
       },
       u" LANGSTRING=silent USERDEFINST=0 AFFILIATEID=1004711 AFFILIATEIDFLAGS=#8 "
       u"TRANSFORMS=:silent SHOW_KEZ=0 FASTOEM=1 OBUPGRADE=9",
       msi::kUiLevelNone},
      {"2011 generation installed",
       [](Context& c) { c.Installed.InstalledMajorVersion = kMajor2011; },
       u" LANGSTRING=silent USERDEFINST=0 AFFILIATEID=1 AFFILIATEIDFLAGS=#64 TRANSFORMS=:silent "
       u"SHOW_KEZ=0 FASTOEM=1",
       msi::kUiLevelNone},
      {"toolbar variant 1", [](Context& c) { c.Toolbar.ToolbarMode = kToolbarFirstVariant; },
       u" LANGSTRING=silent USERDEFINST=0 AFFILIATEID=1 AFFILIATEIDFLAGS=#64 TRANSFORMS=:silent "
       u"SHOW_KEZ=1 "
       u"KEZ_COMMAND=C:\\windows\\Temp\\OB4240\\OBM4241.TMP.exe "
       u"KEZ_LANG=us PROP_KEZ1=1 PROP_KEZ2=1 KEZ_SOURCE=tt014 FASTOEM=1",
       msi::kUiLevelNone},
  };
  for (const auto& c : cases) {
    Machine m;
    m.ctx.Options.Languages = {u"de-DE"};
    c.setup(m.ctx);
    EXPECT_EQ(m.Install(), std::nullopt) << c.what;
    ASSERT_EQ(m.Installed(), (std::vector<Bytes>{kGerman, kBase})) << c.what;
    const auto& base = m.fake.installer.installs[1];
    EXPECT_EQ(base.properties, c.properties) << c.what;
    EXPECT_EQ(base.ui_level, c.level) << c.what;
    EXPECT_EQ(m.fake.installer.installs[0].ui_level, msi::kUiLevelNone) << c.what;
    EXPECT_EQ(m.fake.installer.ui_level, msi::kUiLevelDefault) << c.what;
  }
}

// The base package's UI level for each run mode, preinstall mode included.
TEST(InstallerRunPropertiesTest, BasePackageUiPerRunMode) {
  struct Case {
    const char* what;
    const char16_t* silent;
    const char16_t* reduced;
    const char16_t* noui;
    bool preinstall;
    int level;
    const char16_t* appended;
  } cases[] = {
      {"interactive", u"", u"", u"", false, msi::kUiLevelFull, u""},
      {"interactive, preinstall mode", u"", u"", u"", true, msi::kUiLevelBasic, u""},
      {"/silent in preinstall mode", u"1", u"", u"", true, msi::kUiLevelNone, u" FASTOEM=1"},
      {"/noui", u"", u"", u"1", false, msi::kUiLevelNone, u" FASTOEM=1"},
      {"/reducedui /noui", u"", u"1", u"1", false, msi::kUiLevelNone, u" FASTOEM=1"},
      {"/reducedui", u"", u"1", u"", false, msi::kUiLevelBasic, u""},
  };
  for (const auto& c : cases) {
    test::FakeRun run;
    run.ctx.Options.Silent = c.silent;
    run.ctx.Options.ReducedUi = c.reduced;
    run.ctx.Options.NoUi = c.noui;
    if (c.preinstall) {
      run.fake.registry.SetDword(RegRoot::LocalMachine, u"Software\\Ombrix", u"PreinstallMode", 1);
    }
    const BasePackageUi ui = BasePackageUiFor(run.ctx);
    EXPECT_EQ(ui.level, c.level) << c.what;
    EXPECT_EQ(ui.properties, c.appended) << c.what;
  }
}

// An interactive German start of the string, with and without "/bpprops".
TEST(InstallerRunPropertiesTest, BasePropertyPrefix) {
  test::FakeRun run;
  EXPECT_EQ(BasePropertyPrefix(run.ctx, u"de-DE"),
            u" LANGSTRING=de-DE USERDEFINST=0 AFFILIATEID=1 AFFILIATEIDFLAGS=#64");
  run.ctx.Options.BasePackageProperties = u"A=1 B=2 ";
  run.ctx.Languages.CustomInstallation = true;
  EXPECT_EQ(BasePropertyPrefix(run.ctx, u"de-DE"),
            u"A=1 B=2  LANGSTRING=de-DE USERDEFINST=1 AFFILIATEID=1 AFFILIATEIDFLAGS=#64");
}

// An unattended run installs every pack at level "none" with its own
// properties, then the base package; logs go where the options say.
TEST_F(InstallerRunTest, PacksThenBaseWithLogs) {
  ctx.Options.LanguagePackProperties = u"X=1 ";
  ctx.Options.LanguagePackLog = u"lp.log";
  ctx.Options.BasePackageLog = u"lp.log";
  // The base package finds this run's session marked as it installs.
  std::vector<bool> marked;
  fake.installer.before_install = [&](const Text&) { marked.push_back(CurSidSet()); };
  EXPECT_EQ(Install(), std::nullopt);
  EXPECT_EQ(Installed(), (std::vector<Bytes>{kGerman, kSpanish, kBase}));
  EXPECT_EQ(marked, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(fake.installer.installs[0].properties, u"X=1  ALLUSERS=1");
  EXPECT_EQ(fake.installer.installs[1].properties, u"X=1  ALLUSERS=1");
  ASSERT_EQ(fake.installer.logs.size(), 2u);
  for (const auto& log : fake.installer.logs) {
    EXPECT_EQ(log.mode, msi::kLogModeVerbose);
    EXPECT_EQ(log.path, u"lp.log");
    EXPECT_EQ(log.attributes, msi::kLogAttributesAppend);
  }
  EXPECT_TRUE(CurSidSet());
  EXPECT_EQ(fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"tbar"), u"0-4-0");
}

// Without "/logbp" the base package logs action starts into a new temporary file.
TEST_F(InstallerRunTest, TemporaryBaseLog) {
  ctx.Options.Languages = {u"es-ES"};
  Install();
  EXPECT_EQ(Installed(), (std::vector<Bytes>{kSpanish, kBase}));
  ASSERT_EQ(fake.installer.logs.size(), 1u);
  EXPECT_EQ(fake.installer.logs[0].mode, msi::kLogModeActionStart);
  EXPECT_EQ(fake.installer.logs[0].attributes, msi::kLogAttributesFlushEachLine);
  EXPECT_TRUE(fake.files.FileExists(fake.installer.logs[0].path));
}

// Success codes: a pack's 3010 goes on; the toolbar installer is deleted
// after success, "CurSID" stays and the package's cache file is no longer held.
TEST(InstallerRunSuccessTest, SuccessCodes) {
  for (std::uint32_t base : {0u, 1641u, 3010u}) {
    Machine m;
    m.Results(error::kSuccessRebootRequired, error::kSuccessRebootInitiated, base);
    m.ctx.Toolbar.ToolbarMode = kToolbarSecondVariant;
    EXPECT_EQ(m.Install(), std::nullopt) << base;
    EXPECT_EQ(m.Installed(), (std::vector<Bytes>{kGerman, kSpanish, kBase})) << base;
    EXPECT_NE(m.fake.installer.installs[2].properties.find(u" SHOW_KEZ=1 "), Text::npos);
    EXPECT_EQ(m.ToolbarInstallers(), 0) << base;
    EXPECT_TRUE(m.CurSidSet()) << base;
    EXPECT_TRUE(m.fake.ui.boxes.empty()) << base;
    EXPECT_TRUE(m.fake.files.DeleteFile(m.fake.installer.installs[2].package_path)) << base;
  }
}

// A failing pack stops the run before the next pack, the base package and the mark.
TEST_F(InstallerRunTest, FailingPackStopsBeforeBase) {
  Results(error::kInstallFailure, 0, 0);
  EXPECT_EQ(Install(), exit_code::kDone);
  EXPECT_EQ(Installed(), (std::vector<Bytes>{kGerman}));
  EXPECT_FALSE(CurSidSet());
  EXPECT_TRUE(fake.ui.boxes.empty());
  EXPECT_EQ(fake.installer.ui_level, msi::kUiLevelDefault);
}

// A failing base package removes the packs just installed, withdraws the
// mark, keeps the toolbar installer and ends with 0; only some codes show a box.
TEST(InstallerRunFailureTest, FailingBasePackage) {
  struct Case {
    std::uint32_t result;
    bool box;
  } cases[] = {{1602, false}, {1603, false}, {1604, false}, {1618, true}, {1605, true}, {2, true}};
  for (const auto& c : cases) {
    Machine m;
    m.Results(0, 0, c.result);
    m.ctx.Toolbar.ToolbarMode = kToolbarFirstVariant;
    EXPECT_EQ(m.Install(), exit_code::kDone) << c.result;
    EXPECT_EQ(m.Installed(), (std::vector<Bytes>{kGerman, kSpanish, kBase})) << c.result;
    // Nothing to remove before the packs; both packs at level "basic" after the failure.
    ASSERT_EQ(m.fake.installer.configures.size(), 2u) << c.result;
    EXPECT_EQ(m.fake.installer.configures[0].product_code, settings::kLanguagePackProductCodes[1]);
    EXPECT_EQ(m.fake.installer.configures[1].product_code, settings::kLanguagePackProductCodes[4]);
    EXPECT_EQ(m.fake.installer.configures[1].ui_level, msi::kUiLevelBasic);
    EXPECT_FALSE(m.CurSidSet()) << c.result;
    ASSERT_EQ(m.fake.ui.boxes.size(), c.box ? 1u : 0u) << c.result;
    if (c.box) {
      EXPECT_EQ(m.fake.ui.boxes[0].text, SystemMessageText(m.fake.system, c.result));
      EXPECT_EQ(m.fake.ui.boxes[0].caption, u"Ombrix Kelvane");
      EXPECT_EQ(m.fake.ui.boxes[0].flags, platform::mb::kIconWarning);
    }
    EXPECT_EQ(m.fake.installer.ui_level, msi::kUiLevelDefault) << c.result;
    EXPECT_EQ(m.ToolbarInstallers(), 1) << c.result;
    EXPECT_EQ(m.fake.registry.GetString(RegRoot::LocalMachine, kSession1, u"tbar"), u"0-1-0");
  }
}

// Which page opens after the installation: none in silent runs or preinstall
// mode, the help page after a failure or a plain success, the cancelled-upgrade
// page when an upgrade from an earlier generation was cancelled.
TEST(InstallerRunPagesTest, PageAfterTheInstallation) {
  const Text help = Text(settings::kLinkHost) + u"/link/?target=installhelp&errorcode=";
  const Text upgrade =
      Text(settings::kLinkHost) + u"/link/?target=cancelationduringupgrade&uninstalledversion=";
  struct Case {
    const char* what;
    bool silent;
    bool preinstall;
    std::uint32_t result;
    std::int32_t action;
    Text page;  // the link's start; empty: no page
    std::uint32_t major = kMajor2011;
  } cases[] = {
      {"silent failure", true, false, 1603, kActionNotInstalled, Text()},
      {"silent success", true, false, 0, kActionNotInstalled, Text()},
      {"failure", false, false, 1603, kActionNotInstalled, help + u"1603&ob_wi=0&action=1&"},
      {"failure of an upgrade", false, false, 1618, kActionEarlierGeneration,
       help + u"1618&ob_wi=0&action=3&"},
      {"cancelled upgrade", false, false, 1602, kActionEarlierGeneration, upgrade + u"10&"},
      {"cancelled upgrade from 2010", false, false, 1602, kActionEarlierGeneration, upgrade + u"9&",
       kMajor2010},
      {"cancelled installation", false, false, 1602, kActionNotInstalled,
       help + u"1602&ob_wi=0&action=1&"},
      {"success", false, false, 0, kActionNotInstalled, help + u"0&ob_wi=0&action=1&"},
      {"success needing a restart", false, false, 3010, kActionNotInstalled, Text()},
      {"preinstall failure", false, true, 1603, kActionNotInstalled, Text()},
      {"preinstall success", false, true, 0, kActionNotInstalled, Text()},
  };
  for (const auto& c : cases) {
    Machine m;
    m.Results(0, 0, c.result);
    if (!c.silent) {
      m.ctx.Options.Silent.clear();
      m.ctx.Options.NoUi = u"1";
    }
    if (c.preinstall) {
      m.fake.registry.SetDword(RegRoot::LocalMachine, u"Software\\Ombrix", u"PreinstallMode", 1);
    }
    m.ctx.Installed.Action = c.action;
    m.ctx.Installed.InstalledMajorVersion = c.major;
    if (c.action == kActionEarlierGeneration) {
      // The 2011 copy that the run removes before it installs.
      m.ctx.Installed.InstalledProductCode = settings::kFallbackProductCode2;
      m.fake.installer.Install(settings::kFallbackProductCode2, {});
    }
    m.Install();
    std::vector<Text> links;
    for (const auto& execution : m.fake.shell.desktop_shell_executions)
      links.push_back(execution.file);
    if (c.page.empty()) {
      EXPECT_TRUE(links.empty()) << c.what;
    } else {
      ASSERT_EQ(links.size(), 1u) << c.what;
      EXPECT_EQ(links[0].substr(0, c.page.size()), c.page)
          << c.what << ": " << Utf8FromText(links[0]);
    }
  }
}

// An interactive run: the language the user takes on the welcome page, its
// one pack, the full UI, the custom-installation choice and the help page
// after the success.
TEST(InstallerRunInteractiveTest, LanguageFromTheWelcomePage) {
  Machine m;
  m.ctx.Options.Silent.clear();
  test::AddStubTemplates(m.fake.dialogs);
  m.fake.dialogs.scripts.push_back({fake::Select(IDC_LANGUAGE_CHOICE, 1),
                                    fake::Tick(IDC_CUSTOM_INSTALLATION),
                                    fake::Click(IDC_WELCOME_NEXT)});
  EXPECT_EQ(m.Install(), std::nullopt);
  ASSERT_EQ(m.Installed(), (std::vector<Bytes>{kSpanish, kBase}));
  const auto& base = m.fake.installer.installs[1];
  EXPECT_EQ(base.properties,
            u" LANGSTRING=es-ES USERDEFINST=1 AFFILIATEID=1 AFFILIATEIDFLAGS=#64 "
            u"TRANSFORMS=:es-ES SHOW_KEZ=0");
  EXPECT_EQ(base.ui_level, msi::kUiLevelFull);
  EXPECT_EQ(m.fake.installer.installs[0].ui_level, msi::kUiLevelNone);
  ASSERT_EQ(m.fake.shell.desktop_shell_executions.size(), 1u);
  EXPECT_EQ(m.fake.shell.desktop_shell_executions[0].file.rfind(
                Text(settings::kLinkHost) + u"/link/?target=installhelp&errorcode=0&", 0),
            0u);
}

// Cancelling the welcome page opens the help page with 1602 and the first
// language, installs and removes nothing, and ends with 0.
TEST(InstallerRunInteractiveTest, CancelledWelcomePage) {
  Machine m;
  m.ctx.Options.Silent.clear();
  m.fake.installer.Install(settings::kLanguagePackProductCodes[7], {});
  test::AddStubTemplates(m.fake.dialogs);
  m.fake.dialogs.scripts.push_back({fake::Escape()});
  m.fake.ui.answers = {platform::mb::kIdYes};
  EXPECT_EQ(m.Install(), exit_code::kDone);
  EXPECT_TRUE(m.fake.installer.installs.empty());
  EXPECT_TRUE(m.fake.installer.configures.empty());
  ASSERT_EQ(m.fake.shell.desktop_shell_executions.size(), 1u);
  const Text& link = m.fake.shell.desktop_shell_executions[0].file;
  EXPECT_EQ(link.rfind(Text(settings::kLinkHost) +
                           u"/link/?target=installhelp&errorcode=1602&ob_wi=0&action=1&",
                       0),
            0u)
      << Utf8FromText(link);
  EXPECT_NE(link.find(u"de-DE"), Text::npos) << Utf8FromText(link);
}

// Packs already installed are removed silently before new ones go on.
TEST_F(InstallerRunTest, RemovesInstalledPacksFirst) {
  fake.installer.Install(settings::kLanguagePackProductCodes[7], {});
  Install();
  ASSERT_EQ(fake.installer.configures.size(), 1u);
  EXPECT_EQ(fake.installer.configures[0].product_code, settings::kLanguagePackProductCodes[7]);
  EXPECT_EQ(fake.installer.configures[0].ui_level, msi::kUiLevelNone);
}

// An unsupported "/language" entry ends the run before anything is removed or installed.
TEST_F(InstallerRunTest, UnsupportedLanguageInstallsNothing) {
  fake.installer.Install(settings::kLanguagePackProductCodes[7], {});
  ctx.Options.Languages = {u"fr-FR"};
  EXPECT_EQ(Install(), exit_code::kDone);
  EXPECT_TRUE(fake.installer.installs.empty());
  EXPECT_TRUE(fake.installer.configures.empty());
}

}  // namespace
}  // namespace ombrix
