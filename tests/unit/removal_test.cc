#include "prepare/removal.h"
#include "core/guid_text.h"

#include <gtest/gtest.h>

#include "core/exit_codes.h"
#include "ombrix/build_settings.h"
#include "stub_test_support.h"

namespace ombrix {
namespace {

using platform::RegRoot;

constexpr char16_t kUninstall[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char16_t kHelper[] = u"C:\\Program Files\\Ombrix\\Kelvane 2012\\OBInstallHelper.exe";
constexpr char16_t kSetupKey[] = u"Software\\Ombrix\\Setup";
constexpr char16_t kService[] = u"Ombrix.KelvaneSvc";
constexpr platform::WindowId kDesktop = 0x10010;
constexpr std::uint32_t kYesNoQuestion = 0x24;
constexpr std::uint32_t kWarning = 0x30;

// An installed copy of this version with its helper's folder, a running
// service, the desktop, and one installed language pack.
// On a 64-bit Windows the Uninstall entries are in `entries_view`.
struct InstalledCopy {
  explicit InstalledCopy(std::optional<fake::FakeRegistry::View> entries_view = std::nullopt) {
    auto& fake = run.fake;
    if (entries_view) fake.Use64BitWindows();
    const auto view = entries_view.value_or(fake::FakeRegistry::View::k32);
    run.ctx.Installed.InstalledProductCode = settings::kProductCode;
    run.ctx.Installed.InstalledMajorVersion = 12;
    fake.installer.Install(settings::kProductCode, {});
    fake.installer.Install(settings::kLanguagePackProductCodes[1], {});
    fake.registry.SetString(RegRoot::LocalMachine, Text(kUninstall) + settings::kProductCode,
                            u"DisplayName", u"Ombrix Kelvane 2012", view);
    fake.registry.SetString(RegRoot::LocalMachine, Text(kUninstall) + u"Ombrix Kelvane 2012",
                            u"InstallLocation", u"C:\\Program Files\\Ombrix\\Kelvane 2012\\", view);
    fake.services.Install(kService, {});
    fake.shell.windows[u"Progman"] = kDesktop;
    fake.shell.window_processes[kDesktop] = 1234;
    fake.shell.processes.insert(1234);
  }
  void HelperAnswers(std::uint32_t code) { run.fake.shell.AddProgram(kHelper, {code, 0, false}); }
  void RemovalResult(std::uint32_t result) {
    run.fake.installer.products[settings::kProductCode].remove_result = result;
  }
  std::optional<std::uint32_t> Remove(std::int32_t action, bool automatic) {
    return run.ExitOf([&] { RemoveInstalledVersion(run.ctx, action, automatic); });
  }
  bool ProductInstalled() const {
    return run.fake.installer.products.count(settings::kProductCode) != 0;
  }
  bool LanguagePackInstalled() const {
    return run.fake.installer.products.count(settings::kLanguagePackProductCodes[1]) != 0;
  }
  std::size_t BoxesWith(std::uint32_t flags) const {
    std::size_t n = 0;
    for (const auto& box : run.fake.ui.boxes) n += box.flags == flags;
    return n;
  }
  std::vector<Text> HelperOptions() const {
    std::vector<Text> options;
    for (const auto& started : run.fake.shell.process_executions) {
      options.push_back(started.parameters);
    }
    return options;
  }
  std::uint32_t ServiceState() { return run.fake.services.Find(kService)->state; }
  std::size_t PagesOpened() const { return run.fake.shell.desktop_shell_executions.size(); }
  void ExpectNothingLeftOpen(const char* name) {
    EXPECT_EQ(run.fake.registry.OpenKeyCount(), 0u) << name;
    EXPECT_EQ(run.fake.shell.OpenHandleCount(), 0u) << name;
    EXPECT_EQ(run.fake.services.OpenHandleCount(), 0u) << name;
    EXPECT_EQ(run.fake.com.LiveObjectCount(), 0u) << name;
    EXPECT_EQ(run.fake.com.ApartmentDepth(), 0) << name;
    EXPECT_EQ(run.fake.scheduler.LiveObjectCount(), 0u) << name;
    EXPECT_FALSE(run.ctx.Prepare.DesktopToken.IsSet()) << name;
    EXPECT_EQ(run.fake.installer.ui_level, platform::msi::kUiLevelDefault) << name;
  }

  test::FakeRun run;
};

// Action 7 as the helper, or else the user, decides; declined removals touch
// nothing, and no removal the user started writes "AutoUninst".
TEST(RemovalTest, SameVersionRemovalIsConfirmedByHelperOrUser) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> helper;  // nullopt: no helper in the folder
    std::uint32_t major;
    std::optional<int> answer;  // to the question, when one is asked
    bool removed;
  } cases[] = {
      {"helper 1", 1u, 12, std::nullopt, true},
      {"helper 2", 2u, 12, std::nullopt, false},
      {"helper 0 asks, Yes", 0u, 12, platform::mb::kIdYes, true},
      {"helper 9 asks, No", 9u, 12, platform::mb::kIdNo, false},
      {"no helper, Yes", std::nullopt, 12, platform::mb::kIdYes, true},
      {"no helper, No", std::nullopt, 12, platform::mb::kIdNo, false},
      {"2010 copy asks, Yes", 1u, 9, platform::mb::kIdYes, true},
  };
  for (const auto& c : cases) {
    InstalledCopy copy;
    copy.run.ctx.Installed.InstalledMajorVersion = c.major;
    if (c.helper) copy.HelperAnswers(*c.helper);
    if (c.answer) copy.run.fake.ui.answers = {*c.answer};
    EXPECT_EQ(copy.Remove(kActionSameVersion, false), std::nullopt) << c.name;
    EXPECT_EQ(copy.BoxesWith(kYesNoQuestion), c.answer ? 1u : 0u) << c.name;
    EXPECT_EQ(copy.ProductInstalled(), !c.removed) << c.name;
    EXPECT_EQ(copy.LanguagePackInstalled(), !c.removed) << c.name;
    // Stopped for the removal only; nothing restarted it.
    EXPECT_EQ(copy.ServiceState(), c.removed ? platform::svc::kStopped : platform::svc::kRunning)
        << c.name;
    EXPECT_FALSE(
        copy.run.fake.registry.GetValue(RegRoot::CurrentUser, kSetupKey, u"AutoUninst").has_value())
        << c.name;
    copy.ExpectNothingLeftOpen(c.name);
  }
}

// On 64-bit Windows the installed copy's folder comes from the Uninstall
// entries a 32-bit package leaves in the 32-bit view; entries only in the
// 64-bit view are not the product's, and the user is asked instead of the
// helper. "AutoUninst" goes to the user's key, which both views share.
TEST(RemovalTest, UninstallEntriesOfThe32BitView) {
  using View = fake::FakeRegistry::View;
  for (const View view : {View::k32, View::k64}) {
    const bool found = view == View::k32;
    InstalledCopy copy(view);
    copy.HelperAnswers(1);
    copy.run.fake.ui.answers = {platform::mb::kIdYes};
    EXPECT_EQ(copy.Remove(kActionSameVersion, false), std::nullopt);
    const std::vector<Text> helper_runs =
        found ? std::vector<Text>{u"--close-obkapps", u"--uninstall-nocturo"} : std::vector<Text>{};
    EXPECT_EQ(copy.HelperOptions(), helper_runs);
    EXPECT_EQ(copy.BoxesWith(kYesNoQuestion), found ? 0u : 1u);
    EXPECT_FALSE(copy.ProductInstalled());
    copy.ExpectNothingLeftOpen(found ? "32-bit view" : "64-bit view");

    InstalledCopy upgrade(view);
    EXPECT_EQ(upgrade.Remove(kActionOlderSameGeneration, true), std::nullopt);
    for (const View read : {View::k32, View::k64}) {
      EXPECT_EQ(
          upgrade.run.fake.registry.GetString(RegRoot::CurrentUser, kSetupKey, u"AutoUninst", read),
          u"1");
    }
  }
}

// The removal asks Windows Installer with the basic UI for the installed
// copy's code, closes the applications first and asks the helper once.
TEST(RemovalTest, RemovalCallsInOrder) {
  InstalledCopy copy;
  copy.HelperAnswers(1);
  copy.run.ctx.Installed.InstalledProductCode = settings::kFallbackProductCode2;
  copy.run.fake.installer.Install(settings::kFallbackProductCode2, {});
  copy.run.fake.registry.SetString(RegRoot::LocalMachine,
                                   Text(kUninstall) + settings::kFallbackProductCode2,
                                   u"DisplayName", u"Ombrix Kelvane 2012");
  EXPECT_EQ(copy.Remove(kActionSameVersion, false), std::nullopt);
  EXPECT_EQ(copy.HelperOptions(), (std::vector<Text>{u"--close-obkapps", u"--uninstall-nocturo"}));
  const auto& configure = copy.run.fake.installer.configures.at(0);
  EXPECT_EQ(configure.product_code, settings::kFallbackProductCode2);
  EXPECT_EQ(configure.install_level, 0);
  EXPECT_EQ(configure.install_state, 2);
  EXPECT_EQ(configure.ui_level, platform::msi::kUiLevelBasic);
  EXPECT_EQ(copy.run.fake.services.controls, std::vector<std::uint32_t>{1});
  EXPECT_EQ(copy.run.fake.com.creations.size(), 1u);
  copy.ExpectNothingLeftOpen("in order");
}

// Actions 2 and 3 mark the removal as automatic, never ask the helper about
// it, but still let it close the applications.
TEST(RemovalTest, AutomaticRemovalWritesAutoUninst) {
  for (std::int32_t action : {kActionOlderSameGeneration, kActionEarlierGeneration}) {
    InstalledCopy copy;
    copy.HelperAnswers(2);  // would decline, were it asked
    EXPECT_EQ(copy.Remove(action, true), std::nullopt) << action;
    EXPECT_EQ(copy.HelperOptions(), std::vector<Text>{u"--close-obkapps"}) << action;
    const auto value =
        copy.run.fake.registry.GetValue(RegRoot::CurrentUser, kSetupKey, u"AutoUninst");
    ASSERT_TRUE(value.has_value()) << action;
    EXPECT_EQ(value->type, platform::reg::kSz);
    EXPECT_EQ(value->data, (Bytes{'1', 0, 0, 0}));
    EXPECT_FALSE(copy.ProductInstalled()) << action;
    EXPECT_EQ(copy.BoxesWith(kYesNoQuestion), 0u) << action;
    copy.ExpectNothingLeftOpen("automatic");
  }
}

// A "Software\Ombrix\Setup" that cannot be opened does not stop the removal.
TEST(RemovalTest, UnwritableSetupKeyIsIgnored) {
  InstalledCopy copy;
  copy.run.fake.registry.DenyOpen(RegRoot::CurrentUser, kSetupKey);
  EXPECT_EQ(copy.Remove(kActionOlderSameGeneration, true), std::nullopt);
  EXPECT_FALSE(copy.ProductInstalled());
}

// Every outcome of the removal: success codes remove the language packs and
// return; failures start the service again and end with the installer's
// result (1602/1603/1604) or 0 after a warning; only a cancelled upgrade of
// an earlier generation opens the cancelled-upgrade page.
TEST(RemovalTest, OutcomesOfTheRemoval) {
  struct Case {
    const char* name;
    std::int32_t action;
    bool automatic;
    std::uint32_t result;
    std::optional<std::uint32_t> exit_code;
    bool warning;
    bool page;
  } cases[] = {
      {"3010", kActionEarlierGeneration, true, 3010, std::nullopt, false, false},
      {"1641", kActionSameVersion, false, 1641, std::nullopt, false, false},
      {"action 3 cancelled", kActionEarlierGeneration, true, 1602, exit_code::kRemovalCancelled,
       false, true},
      {"action 2 cancelled", kActionOlderSameGeneration, true, 1602, exit_code::kRemovalCancelled,
       false, false},
      {"action 7 cancelled", kActionSameVersion, false, 1602, exit_code::kRemovalCancelled, false,
       false},
      {"action 3 failed", kActionEarlierGeneration, true, 1603, exit_code::kRemovalFailed, false,
       false},
      {"suspended", kActionSameVersion, false, 1604, exit_code::kRemovalSuspended, false, false},
      {"unknown product", kActionSameVersion, false, 1605, exit_code::kDone, true, false},
  };
  for (const auto& c : cases) {
    InstalledCopy copy;
    copy.HelperAnswers(1);
    copy.RemovalResult(c.result);
    EXPECT_EQ(copy.Remove(c.action, c.automatic), c.exit_code) << c.name;
    const bool success = !c.exit_code.has_value();
    EXPECT_EQ(copy.LanguagePackInstalled(), !success) << c.name;
    EXPECT_EQ(copy.ServiceState(), success ? platform::svc::kStopped : platform::svc::kRunning)
        << c.name;
    EXPECT_EQ(copy.run.fake.services.starts.size(), success ? 0u : 1u) << c.name;
    EXPECT_EQ(copy.BoxesWith(kWarning), c.warning ? 1u : 0u) << c.name;
    if (c.warning) {
      EXPECT_EQ(copy.run.fake.ui.boxes.back().text, copy.run.fake.system.messages.at(1605));
      EXPECT_EQ(copy.run.fake.ui.boxes.back().caption, u"Ombrix Kelvane");
    }
    ASSERT_EQ(copy.PagesOpened(), c.page ? 1u : 0u) << c.name;
    if (c.page) {
      EXPECT_NE(copy.run.fake.shell.desktop_shell_executions[0].file.find(
                    u"target=cancelationduringupgrade"),
                Text::npos);
      EXPECT_EQ(copy.run.fake.shell.desktop_shell_executions[0].file.find(u"uninstalledversion"),
                Text::npos);
    }
    copy.ExpectNothingLeftOpen(c.name);
  }
}

// The desktop token is taken before the removal and closed by the shell
// check, which starts Explorer again when the removal took it down.
TEST(RemovalTest, ShellIsRestartedWithTheDesktopToken) {
  InstalledCopy copy;
  copy.HelperAnswers(1);
  platform::Guid clsid;
  platform::Guid iid;
  ASSERT_TRUE(ParseGuid(settings::kProductComClsid, &clsid));
  ASSERT_TRUE(ParseGuid(settings::kProductComIid, &iid));
  copy.run.fake.com.classes.push_back({clsid, iid, 0});
  // Told of the removal after the token was taken, the product takes
  // Explorer down with it.
  copy.run.fake.com.on_call = [&copy] { copy.run.fake.shell.windows.clear(); };
  EXPECT_EQ(copy.Remove(kActionSameVersion, false), std::nullopt);
  EXPECT_EQ(copy.run.fake.com.calls.size(), 1u);
  ASSERT_EQ(copy.run.fake.shell.token_launches.size(), 1u);
  EXPECT_EQ(copy.run.fake.shell.token_launches[0].command_line, u"C:\\windows\\Explorer.EXE");
  copy.ExpectNothingLeftOpen("shell");
}

}  // namespace
}  // namespace ombrix
