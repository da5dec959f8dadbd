// The start-up sequence on a whole fake machine: which flow each installed
// state leads to, and what each answer changes.
#include <gtest/gtest.h>

#include <vector>

#include "core/exit_codes.h"
#include "core/failure.h"
#include "ombrix/build_settings.h"
#include "platform/fake/fake_util.h"
#include "stub/run.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using platform::RegRoot;
namespace mb = platform::mb;

const Bytes kBase = {'b', 'a', 's', 'e'};
const Bytes kGerman = {'d', 'e'};
constexpr char16_t kSessionKey[] = u"SOFTWARE\\Ombrix\\Kelvane\\SIDData\\1";
constexpr char16_t kReadme[] = u"Ombrix Kelvane Readme.txt";

// A machine with the stub's packages carried (base and German pack), an
// unattended run by default, nothing installed yet.
struct Machine : test::FakeRun {
  explicit Machine(std::initializer_list<const char16_t*> args = {u"/silent", u"/kez0"})
      : FakeRun(args) {
    ShowDesktop();
    fake.resources.Add(u"MSI", kBase);
    fake.resources.Add(u"OBLANGPACK_DE_DE", kGerman);
    fake.files.AddFile(fake.files.module_file_name, {'M', 'Z'});
    fake::FakeInstaller::Package base;
    base.product_code = settings::kProductCode;
    base.version = settings::kProductVersionText;
    base.file_names = {u"OMBRIX~1.TXT|" + Text(kReadme), u"license.txt"};
    fake.installer.DefinePackage(kBase, base);
    fake::FakeInstaller::Package german;
    german.product_code = settings::kLanguagePackProductCodes[1];
    german.version = settings::kProductVersionText;
    fake.installer.DefinePackage(kGerman, german);
  }
  void InstallProduct(const Text& version) {
    fake::FakeInstaller::Product product;
    product.version_string = version;
    fake.installer.Install(settings::kProductCode, product);
  }
  // Answers the start-up's warning about the missing tag, then these.
  void Answer(const std::vector<int>& answers) {
    fake.ui.answers.push_back(mb::kIdOk);
    for (int a : answers) fake.ui.answers.push_back(a);
  }
  std::uint32_t Run() {
    std::uint32_t returned = 0;
    auto ended = ExitOf([&] { returned = RunStub(ctx); });
    return ended ? *ended : returned;
  }
  bool BaseInstalled() const {
    for (const auto& call : fake.installer.installs) {
      if (call.package_bytes == kBase) return true;
    }
    return false;
  }
  bool Removed() const {
    for (const auto& call : fake.installer.configures) {
      if (call.product_code == settings::kProductCode && call.install_state == 2) return true;
    }
    return false;
  }
};

// What the run does for each installed copy the version check can tell
// apart, and for each answer to its question: install, remove, both or
// neither, and always end with kDone. An older build removed on Yes is marked
// as removed automatically; a newer one is only reported, in a box of the
// product's name.
TEST(SequenceTest, ActsOnTheConfigureAction) {
  struct Case {
    const char* name;
    const char16_t* installed_version;  // nullptr: nothing installed
    std::vector<int> answers;
    std::int32_t action;
    bool removed;
    bool base_installed;
    const char16_t* auto_uninst;  // nullptr: not looked at
    bool informs;
  } cases[] = {
      {"nothing installed", nullptr, {}, kActionNotInstalled, false, true, nullptr, false},
      {"older build, No",
       u"12.0.1041.7",
       {mb::kIdNo},
       kActionOlderSameGeneration,
       false,
       false,
       nullptr,
       false},
      {"older build, Yes",
       u"12.0.1041.7",
       {mb::kIdYes},
       kActionOlderSameGeneration,
       true,
       true,
       u"1",
       false},
      {"same version",
       settings::kProductVersionText,
       {mb::kIdYes},
       kActionSameVersion,
       true,
       false,
       nullptr,
       false},
      {"newer version", u"12.1.0.0", {}, kActionNewerInstalled, false, false, nullptr, true},
  };
  for (const auto& c : cases) {
    Machine m;
    if (c.installed_version != nullptr) m.InstallProduct(c.installed_version);
    if (!c.answers.empty()) m.Answer(c.answers);
    EXPECT_EQ(m.Run(), exit_code::kDone) << c.name;
    EXPECT_EQ(m.ctx.Installed.Action, c.action) << c.name;
    EXPECT_EQ(m.Removed(), c.removed) << c.name;
    EXPECT_EQ(m.BaseInstalled(), c.base_installed) << c.name;
    if (c.auto_uninst != nullptr) {
      EXPECT_EQ(m.fake.registry.GetString(RegRoot::CurrentUser, u"Software\\Ombrix\\Setup",
                                          u"AutoUninst"),
                c.auto_uninst)
          << c.name;
    }
    if (c.informs) {
      ASSERT_FALSE(m.fake.ui.boxes.empty()) << c.name;
      EXPECT_EQ(m.fake.ui.boxes.back().caption, u"Ombrix Kelvane") << c.name;
    }
  }
}

// A pending rename of one of the package's files asks for a restart; Yes
// requests it and nothing is installed, No just ends.
TEST(SequenceTest, PendingRenameAsksForARestart) {
  for (int answer : {mb::kIdYes, mb::kIdNo}) {
    Machine m;
    m.fake.registry.SetMultiString(RegRoot::LocalMachine,
                                   u"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                   u"PendingFileRenameOperations",
                                   {u"\\??\\C:\\Program Files\\Ombrix\\" + Text(kReadme), u""});
    m.Answer({answer});
    EXPECT_EQ(m.Run(), exit_code::kDone);
    EXPECT_EQ(m.fake.security.restarts_requested, answer == mb::kIdYes ? 1 : 0);
    EXPECT_FALSE(m.BaseInstalled());
  }
}

// An unsupported Windows is turned away only after the session record and
// the install information were written.
TEST(SequenceTest, UnsupportedWindowsStillRecordsTheSession) {
  Machine m;
  m.fake.system.version.major = 5;
  m.fake.system.version.minor = 0;
  EXPECT_EQ(m.Run(), exit_code::kDone);
  EXPECT_TRUE(m.fake.registry.GetString(RegRoot::LocalMachine, kSessionKey, u"SID").has_value());
  EXPECT_TRUE(m.fake.registry.GetString(RegRoot::LocalMachine, kSessionKey, u"x-sid").has_value());
  EXPECT_FALSE(m.BaseInstalled());
  EXPECT_TRUE(m.fake.installer.installs.empty());
}

// A failing version check (the last code it asks answering with an error) is
// fatal with the Windows Installer error.
TEST(SequenceTest, FailingVersionCheckIsFatal) {
  constexpr std::int32_t kSourceAbsent = 1612;  // ERROR_INSTALL_SOURCE_ABSENT
  Machine m;
  fake::FakeInstaller::Product broken;
  broken.info_error = kSourceAbsent;
  m.fake.installer.Install(settings::kFallbackProductCode2, broken);
  EXPECT_EQ(m.Run(), exit_code::Fatal(FoldWin32Error(kSourceAbsent)));
  EXPECT_EQ(m.fake.ui.boxes.back().text.rfind(u"GetRequiredMsiConfigureAction failed: ", 0), 0u);
  EXPECT_FALSE(m.BaseInstalled());
}

// The shell-restart mode runs after the mutex and the affiliate tag only,
// and only as the sole argument: beside another it is an ordinary run.
TEST(SequenceTest, ShellRestartModeRunsAlone) {
  Machine m({u"--force-shell-restart"});
  EXPECT_EQ(m.Run(), exit_code::kDone);
  EXPECT_FALSE(m.fake.registry.KeyExists(RegRoot::LocalMachine, kSessionKey));
  EXPECT_TRUE(m.fake.installer.installs.empty());

  Machine with_another({u"--force-shell-restart", u"/silent"});
  EXPECT_EQ(with_another.Run(), exit_code::kDone);
  EXPECT_TRUE(with_another.fake.registry.KeyExists(RegRoot::LocalMachine, kSessionKey));
  EXPECT_TRUE(with_another.BaseInstalled());

  Machine second({u"--force-shell-restart"});
  second.fake.process.mutexes.insert(u"Ombrix2012Installer");
  EXPECT_EQ(second.Run(), exit_code::kAlreadyRunning);
}

// On 64-bit Windows the 32-bit stub keeps its records in the 32-bit view and
// reports the native x64 processor; "PreinstallMode" set only in the 64-bit
// view still counts, although the stub's own records have made
// "Software\Ombrix" in the 32-bit view by then: /noui opens no page.
TEST(SequenceTest, SixtyFourBitWindows) {
  using View = fake::FakeRegistry::View;
  for (const bool preinstall : {false, true}) {
    Machine m({u"/noui", u"/kez0"});
    m.fake.Use64BitWindows();
    if (preinstall) {
      m.fake.registry.SetDword(RegRoot::LocalMachine, u"Software\\Ombrix", u"PreinstallMode", 1,
                               View::k64);
    }
    EXPECT_EQ(m.Run(), exit_code::kDone);
    EXPECT_TRUE(m.BaseInstalled());
    auto& registry = m.fake.registry;
    for (const auto& [key, name] : {std::pair<Text, Text>{kSessionKey, u"x-sid"},
                                    {u"Software\\Ombrix\\Setup", u""},
                                    {u"SOFTWARE\\Ombrix\\Kelvane\\12.0", u"CurSID"}}) {
      EXPECT_TRUE(registry.GetString(RegRoot::LocalMachine, key, name, View::k32).has_value());
      EXPECT_FALSE(registry.GetValue(RegRoot::LocalMachine, key, name, View::k64).has_value());
    }
    EXPECT_EQ(registry.KeyExists(RegRoot::LocalMachine, u"Software\\Ombrix", View::k64),
              preinstall);
    if (preinstall) {
      EXPECT_TRUE(m.fake.shell.desktop_shell_executions.empty());
    } else {
      ASSERT_EQ(m.fake.shell.desktop_shell_executions.size(), 1u);
      EXPECT_NE(m.fake.shell.desktop_shell_executions[0].file.find(u"os_x64=1"), Text::npos);
    }
  }
}

}  // namespace
}  // namespace ombrix
