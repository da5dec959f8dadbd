// Anomaly runs: each road of a whole run on the fake machine, first clean to
// count its seam calls, then once with each call failing in each way the
// Windows call fails, then with a seeded sample of second failures inside
// the clean-up of a first, then with each method failing for good. Every run
// must end as the stub may end: a known exit code, a fatal end only with a
// fixed context text, quiet steps never ending the run nor keeping the road
// from what its row says it achieves, nothing left held, every path handed
// over whole, no file half written under its final name (however it was made:
// CreateForWrite, or OpenIn in a held folder, named by folder and name), and
// no record half written (the session record's four values; the setup
// identifier moved out of the earlier generations' subkeys). A clean run past
// kCleanCallLimit calls, or a failing one far past its clean run's count,
// ends as "never ends".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/exit_codes.h"
#include "links/session_records.h"
#include "ombrix/build_settings.h"
#include "platform/fake/fake_util.h"
#include "stub/run.h"
#include "tests/unit/dialog_test_support.h"
#include "tests/unit/signed_image_builder.h"

namespace ombrix {
namespace {

using platform::RegRoot;
namespace mb = platform::mb;
using Call = fake::SeamMonitor::Call;

const Bytes kBase = {'b', 'a', 's', 'e'};
const Bytes kGerman = {'d', 'e'};
const Bytes kSpanish = {'e', 's'};
constexpr char16_t kUninstall[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char16_t kHelper[] = u"C:\\Program Files\\Ombrix\\Kelvane 2012\\OBInstallHelper.exe";
constexpr char16_t kService[] = u"Ombrix.KelvaneSvc";
constexpr char16_t kSetupKey[] = u"Software\\Ombrix\\Setup";
constexpr char16_t kExplorer[] = u"C:\\windows\\Explorer.EXE";
// The file manager a page task hands the link to.
constexpr char16_t kFileManager[] = u"C:\\windows\\explorer.exe";
// A distributor's tag, and its text bytes in hexadecimal digits.
constexpr char kTag[] = "AFFILIATEID=77&AFFILIATEIDFLAGS=.8";
constexpr char16_t kTagHex[] =
    u"414646494C4941544549443D373726414646494C494154454944464C4147533D2E38";
constexpr platform::WindowId kDesktop = 0x10010;
constexpr std::uint32_t kExplorerPid = 1234;
// The longest clean road makes about 250 seam calls, releases and clock
// reads included; forty times that is no real run, only one that loops.
constexpr std::size_t kCleanCallLimit = 10000;

// The texts a fatal report starts with.
const char16_t* const kFatalContexts[] = {
    u"/cid requires an argument",
    u"/cidflags requires an argument",
    u"No language pack found",
    u"GetRequiredMsiConfigureAction failed: ",
    u"GetRequiredMsiConfigureAction1",
    u"TempFileName1",
    u"TempFileName2",
    u"ResExportToFile",
    u"ExtractMsi: ",
    u"extract_kez:GetVersionEx",
    u"unexpected AID-Config",
    u"bad aid_config: ",
    u"Bad AID-Config",
};

// The earlier generations' subkeys of the Setup key, in the order they are
// consulted, and the identifier each holds.
struct EarlierGeneration {
  const char16_t* subkey;
  const char16_t* id;
};
const EarlierGeneration kEarlierGenerations[] = {
    {u"OBK2011", u"{0B201100-AAAA-4BBB-8CCC-000000002011}"},
    {u"OBK2010", u"{0B201000-AAAA-4BBB-8CCC-000000002010}"},
};

// The machine of every road: the stub's packages carried (base, German and
// Spanish packs), its dialogs, a running desktop, and a user who answers
// every question Yes and every dialog the same way.
struct Machine : test::FakeRun {
  explicit Machine(const std::vector<const char16_t*>& args) : FakeRun() {
    for (const char16_t* arg : args) ctx.Arguments.push_back(arg);
    fake.resources.Add(u"MSI", kBase);
    fake.resources.Add(u"OBLANGPACK_DE_DE", kGerman);
    fake.resources.Add(u"OBLANGPACK_ES_ES", kSpanish);
    fake.files.AddFile(fake.files.module_file_name, {'M', 'Z'});
    fake::FakeInstaller::Package base;
    base.product_code = settings::kProductCode;
    base.version = settings::kProductVersionText;
    base.file_names = {u"license.txt"};
    fake.installer.DefinePackage(kBase, base);
    fake::FakeInstaller::Package german;
    german.product_code = settings::kLanguagePackProductCodes[1];
    german.version = settings::kProductVersionText;
    fake.installer.DefinePackage(kGerman, german);
    fake::FakeInstaller::Package spanish = german;
    spanish.product_code = settings::kLanguagePackProductCodes[4];
    fake.installer.DefinePackage(kSpanish, spanish);
    fake.system.ui_language = 0x0407;
    fake.system.locales[0x0407] = {u"de", u"DE"};
    test::AddStubTemplates(fake.dialogs);
    fake.dialogs.script_for = [](int template_id) -> std::vector<fake::UserAction> {
      if (template_id == IDD_WELCOME) {
        return {fake::Select(IDC_LANGUAGE_CHOICE, 1), fake::Click(IDC_WELCOME_NEXT)};
      }
      if (template_id == IDD_UAC_RETRY) return {fake::Click(IDC_UAC_CANCEL)};
      return {fake::Wait(3000), fake::Wait(3000)};
    };
    fake.ui.while_shown = [this](const fake::FakeUi::Box& box) {
      if ((box.flags & 0xF) == mb::kYesNo) fake.ui.answers.push_front(mb::kIdYes);
    };
    fake.shell.windows[u"Progman"] = kDesktop;
    fake.shell.window_processes[kDesktop] = kExplorerPid;
    fake.shell.processes.insert(kExplorerPid);
  }
  // A Setup key without an identifier of its own beneath the subkeys the
  // earlier generations left: each names the value holding its identifier.
  void AddEarlierSetupIds() {
    for (const auto& generation : kEarlierGenerations) {
      const Text key = Text(kSetupKey) + u"\\" + generation.subkey;
      fake.registry.SetString(RegRoot::LocalMachine, key, u"", u"InstallId");
      fake.registry.SetString(RegRoot::LocalMachine, key, u"InstallId", generation.id);
    }
  }
  // An installed copy of the product under `code`, with its helper's folder
  // and a running service.
  void InstallProduct(const Text& code, const Text& version) {
    fake::FakeInstaller::Product product;
    product.version_string = version;
    fake.installer.Install(code, product);
    fake.installer.Install(settings::kLanguagePackProductCodes[1], {});
    fake.registry.SetString(RegRoot::LocalMachine, Text(kUninstall) + code, u"DisplayName",
                            u"Ombrix Kelvane 2012");
    fake.registry.SetString(RegRoot::LocalMachine, Text(kUninstall) + u"Ombrix Kelvane 2012",
                            u"InstallLocation", u"C:\\Program Files\\Ombrix\\Kelvane 2012\\");
    fake.shell.AddProgram(kHelper, {1, 0, false});
    fake.services.Install(kService, {});
  }
  // Started from Z:, a network drive whose provider has no UNC names.
  void OnDriveWithoutUnc() {
    fake.files.AddNetworkDrive(u"Z:", u"\\\\fileserver\\dl", false);
    fake.files.module_file_name = u"Z:\\setup\\OmbrixSetup.exe";
    fake.files.AddFile(fake.files.module_file_name,
                       test::SignedImage(0x40, test::TagContent{kTag}));
  }
  bool BaseInstalled() const {
    for (const auto& call : fake.installer.installs) {
      if (call.package_bytes == kBase) return true;
    }
    return false;
  }
  bool Removed(const Text& code) const {
    for (const auto& call : fake.installer.configures) {
      if (call.product_code == code && call.install_state == platform::msi::kStateAbsent) {
        return true;
      }
    }
    return false;
  }
  // Nothing started with the stub's own, elevated rights: no program run
  // through the shell or with a token, nothing installed.
  bool StartedNothingItself() const {
    return fake.shell.executions.empty() && fake.shell.extended_executions.empty() &&
           fake.shell.token_launches.empty() && fake.installer.installs.empty();
  }
  // Every task registered is one of the run's own (the shell restart's
  // Explorer, or the file manager with a page for a named user), runs at the
  // least privilege and does not stay: it deletes itself once expired, or the
  // run deletes it after its registration (or tries to).
  bool TasksGo() const {
    const auto& calls = fake.seam.calls();
    std::size_t registered = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (std::string(calls[i].method) == "TaskScheduler::RegisterTaskDefinition") registered = i;
    }
    bool deleted_after = false;
    for (std::size_t i = registered; i < calls.size(); ++i) {
      deleted_after = deleted_after || std::string(calls[i].method) == "TaskScheduler::DeleteTask";
    }
    for (const auto& task : fake.scheduler.registrations) {
      const auto& d = task.definition;
      const bool expires = d.end_boundary && d.delete_expired_task_after == Text(u"PT0S");
      const bool shell =
          task.name == settings::kShellRestartTaskName && d.action_path == Text(kExplorer);
      const Text arguments = d.action_arguments.value_or(Text());
      const bool page = task.name == settings::kPageTaskName &&
                        d.action_path == Text(kFileManager) && task.user.has_value() &&
                        (arguments.rfind(settings::kLinkHost, 0) == 0 ||
                         arguments.rfind(u"\"" + Text(settings::kLinkHost), 0) == 0);
      if (!(shell || page) || d.run_level != platform::task::kRunLevelLua ||
          !(expires || deleted_after)) {
        return false;
      }
    }
    return true;
  }
  // The one task, of this name, starts by its registration, for the session's
  // user, and deletes itself: the run neither runs it nor deletes anything but
  // the task an earlier run may have left.
  bool OneTaskStartsByItself(const char16_t* name) const {
    const auto& tasks = fake.scheduler.registrations;
    if (tasks.size() != 1 || tasks.front().name != name) return false;
    const auto& d = tasks.front().definition;
    return d.triggers == std::vector<int>{platform::task::kTriggerRegistration} && d.end_boundary &&
           d.delete_expired_task_after == Text(u"PT0S") && tasks.front().user.has_value() &&
           tasks.front().logon_type == platform::task::kLogonInteractiveToken &&
           fake.scheduler.runs.empty() && fake.scheduler.deletions.size() == 1;
  }
};

bool EndsWith(const std::string& text, const char16_t* end) {
  const std::string tail = "\\" + Utf8FromText(end);
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A value's subject names the Setup key's default value (a trailing backslash or not).
bool IsSetupDefault(std::string subject) {
  while (!subject.empty() && subject.back() == '\\') subject.pop_back();
  return subject == Utf8FromText(kSetupKey);
}

bool FailedCall(const std::vector<Call>& calls, const char* method, const std::string& subject) {
  for (const auto& call : calls) {
    if (call.failed && std::string(call.method) == method &&
        call.subject.find(subject) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A record the stub writes in more than one call, and what "all or nothing"
// means for it, told from the machine and the calls of the run. The current
// session's mark is none: the collection deletes the unversioned "CurSID"
// whenever it opens that key, whether or not the mark moved.
struct Record {
  const char* name;
  bool (*whole_or_none)(const Machine&, const std::vector<Call>&);
};
const Record kRecords[] = {
    // Four values in the session's key: all of them or none, unless taking
    // a failed record away failed too (nothing is left to do then).
    {"the session record",
     [](const Machine& m, const std::vector<Call>& calls) {
       const Text key = SessionDataKey(m.ctx);
       std::size_t present = 0;
       for (const char16_t* name : {u"SID", u"Install", u"Download", u"Flags"}) {
         present += m.fake.registry.GetValue(RegRoot::LocalMachine, key, name).has_value() ? 1 : 0;
       }
       return present == 0 || present == 4 ||
              FailedCall(calls, "Registry::DeleteValue", Utf8FromText(key) + "\\");
     }},
    // The identifier is in the Setup key before an earlier generation's
    // subkey goes, and once one goes both do (unless deleting one failed):
    // it is never in neither place, nor left half moved.
    {"the setup identifier's move",
     [](const Machine& m, const std::vector<Call>& calls) {
       bool written = false;
       bool deleting = false;
       for (const auto& call : calls) {
         const std::string method = call.method;
         if (method == "Registry::SetValue" && !call.failed && IsSetupDefault(call.subject)) {
           written = true;
         }
         for (const auto& generation : kEarlierGenerations) {
           if (method != "Registry::DeleteKey" || !EndsWith(call.subject, generation.subkey)) {
             continue;
           }
           if (!written) return false;
           deleting = true;
         }
       }
       for (const auto& generation : kEarlierGenerations) {
         const bool kept = m.fake.registry.KeyExists(RegRoot::LocalMachine,
                                                     Text(kSetupKey) + u"\\" + generation.subkey);
         if (deleting && kept &&
             !FailedCall(calls, "Registry::DeleteKey", "\\" + Utf8FromText(generation.subkey))) {
           return false;
         }
       }
       return true;
     }},
};

struct Scenario {
  const char* name;
  std::vector<const char16_t*> args;
  std::function<void(Machine&)> setup;
  // What the road achieves beyond its exit code: a run that fails only in a
  // quiet step still achieves it.
  std::function<bool(const Machine&)> achieved;
  // What only the clean run does besides (none: nothing more).
  std::function<bool(const Machine&)> clean_road = nullptr;
  std::uint32_t clean_exit = exit_code::kDone;
};

const Scenario kScenarios[] = {
    {"silent install on a fresh machine",
     {u"/silent"},
     [](Machine&) {},
     [](const Machine& m) { return m.BaseInstalled(); }},
    {"interactive install with a language choice",
     {},
     [](Machine&) {},
     [](const Machine& m) {
       return m.BaseInstalled() && m.fake.installer.installs.front().package_bytes == kSpanish;
     }},
    {"upgrade within the generation",
     {u"/silent"},
     [](Machine& m) { m.InstallProduct(settings::kProductCode, u"12.0.1041.7"); },
     [](const Machine& m) { return m.Removed(settings::kProductCode) && m.BaseInstalled(); }},
    {"removal of an earlier generation",
     {u"/silent"},
     [](Machine& m) {
       m.InstallProduct(settings::kFallbackProductCode2, u"11.0.1500.3");
       m.AddEarlierSetupIds();
     },
     [](const Machine& m) {
       return m.Removed(settings::kFallbackProductCode2) && m.BaseInstalled();
     }},
    {"an upgrade over a damaged copy whose folder lacks its helper",
     {u"/silent"},
     [](Machine& m) {
       m.InstallProduct(settings::kProductCode, u"12.0.1041.7");
       m.fake.registry.SetString(RegRoot::LocalMachine, Text(kUninstall) + u"Ombrix Kelvane 2012",
                                 u"InstallLocation", u"C:\\Damaged\\");
     },
     [](const Machine& m) {
       return m.Removed(settings::kProductCode) && m.BaseInstalled() &&
              m.fake.shell.error_boxes.empty();
     }},
    {"removal of the same version",
     {u"/silent"},
     [](Machine& m) { m.InstallProduct(settings::kProductCode, settings::kProductVersionText); },
     [](const Machine& m) { return m.Removed(settings::kProductCode) && !m.BaseInstalled(); }},
    {"the newer-version message",
     {u"/silent"},
     [](Machine& m) { m.InstallProduct(settings::kProductCode, u"12.1.0.0"); },
     [](const Machine& m) { return !m.BaseInstalled() && !m.fake.ui.boxes.empty(); }},
    {"the elevation relaunch",
     {u"/silent"},
     [](Machine& m) { m.fake.security.elevation = platform::token::kElevationLimited; },
     [](const Machine& m) { return m.fake.shell.extended_executions.size() == 1; }},
    {"the elevation relaunch from a SUBST letter on a mapped drive",
     {u"/silent"},
     [](Machine& m) {
       m.fake.security.elevation = platform::token::kElevationLimited;
       m.fake.files.AddNetworkDrive(u"Z:", u"\\\\fileserver\\dl");
       m.fake.files.AddSubst(u"S:", u"Z:\\setup");
       m.fake.files.module_file_name = u"S:\\OmbrixSetup.exe";
     },
     [](const Machine& m) { return m.fake.shell.extended_executions.size() == 1; },
     [](const Machine& m) {
       return m.fake.shell.extended_executions.size() == 1 &&
              m.fake.shell.extended_executions[0].file ==
                  u"\\\\fileserver\\dl\\setup\\OmbrixSetup.exe";
     }},
    {"the elevation relaunch from a network drive without UNC names",
     {u"/silent"},
     [](Machine& m) {
       m.fake.security.elevation = platform::token::kElevationLimited;
       m.OnDriveWithoutUnc();
     },
     [](const Machine& m) { return m.fake.shell.extended_executions.size() == 1; },
     // The tag is handed on.
     [](const Machine& m) {
       return m.fake.shell.extended_executions.size() == 1 &&
              m.fake.shell.extended_executions[0].parameters.rfind(
                  Text(u"--ombrix-elevated-copy:t") + kTagHex, 0) == 0;
     }},
    {"the elevated copy started by a letter its session does not see",
     {u"--ombrix-elevated-copy:"
      u"t414646494C4941544549443D373726414646494C494154454944464C4147533D2E38",
      u"/silent"},
     [](Machine& m) {
       m.OnDriveWithoutUnc();
       m.fake.files.elevated_session = true;
     },
     [](const Machine& m) { return m.BaseInstalled(); },
     [](const Machine& m) { return m.ctx.Affiliate.AffiliateId == u"77"; }},
    {"the web installer",
     {u"/webinstaller"},
     [](Machine& m) { m.fake.security.elevation = platform::token::kElevationLimited; },
     [](const Machine& m) { return m.fake.shell.extended_executions.size() == 1; }},
    {"a standard user where User Account Control is off",
     {u"/silent"},
     [](Machine& m) {
       m.fake.security.administrator = false;
       m.fake.security.elevation = platform::token::kElevationDefault;
       m.fake.registry.SetDword(RegRoot::LocalMachine,
                                u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System",
                                u"EnableLUA", 0);
     },
     // Without the policy's value the prompt is tried once; nothing loops.
     [](const Machine& m) {
       return m.fake.shell.extended_executions.size() <= 1 && m.fake.installer.installs.empty();
     },
     [](const Machine& m) {
       return m.fake.shell.extended_executions.empty() && m.fake.ui.boxes.size() == 1;
     }},
    {"the elevated copy of a consent-only account",
     {u"--ombrix-elevated-copy", u"/silent"},
     [](Machine& m) {
       m.fake.security.administrator = false;
       m.fake.security.split_token_administrator = false;
     },
     [](const Machine& m) {
       return m.fake.shell.extended_executions.empty() && m.fake.installer.installs.empty();
     },
     [](const Machine& m) { return m.fake.ui.boxes.size() == 1; }},
    {"the shell restart through the scheduled task",
     {u"--force-shell-restart"},
     [](Machine& m) { m.fake.shell.windows.clear(); },
     // A step of the road that fails only keeps the shell from starting.
     [](const Machine& m) { return m.StartedNothingItself() && m.TasksGo(); },
     [](const Machine& m) { return m.OneTaskStartsByItself(settings::kShellRestartTaskName); }},
    {"an elevated run's page with no desktop, through the scheduled task",
     {},
     [](Machine& m) { m.fake.shell.windows.clear(); },
     // A step of the road that fails only keeps the page from opening.
     [](const Machine& m) { return m.BaseInstalled() && m.TasksGo(); },
     [](const Machine& m) { return m.OneTaskStartsByItself(settings::kPageTaskName); }},
    {"an interactive run as SYSTEM in a service's window station",
     {},
     [](Machine& m) {
       m.fake.security.elevation = platform::token::kElevationDefault;
       m.fake.sessions.window_station_flags = 0u;
     },
     [](const Machine& m) { return m.BaseInstalled() && m.TasksGo(); },
     [](const Machine& m) { return m.OneTaskStartsByItself(settings::kPageTaskName); }},
    {"a tagged copy installed by the web installer, elevated",
     {u"/webinstaller"},
     [](Machine& m) {
       m.fake.files.AddFile(
           m.fake.files.module_file_name,
           test::SignedImage(0x40, test::TagContent{"AFFILIATEID=77&AFFILIATEIDFLAGS=.8&TB_ID=1"}));
     },
     [](const Machine& m) { return m.BaseInstalled(); },
     [](const Machine& m) { return m.ctx.Affiliate.AffiliateId == u"77"; }},
    {"a pending rename of the package's file and the restart",
     {u"/silent"},
     [](Machine& m) {
       m.fake.registry.SetMultiString(
           RegRoot::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
           u"PendingFileRenameOperations", {u"\\??\\C:\\Program Files\\Ombrix\\license.txt", u""});
     },
     // Asked, the restart is requested once and nothing is installed; without
     // the check's data the run goes on and installs, asking for none.
     [](const Machine& m) {
       return m.fake.security.restarts_requested == 1
                  ? m.fake.installer.installs.empty()
                  : m.fake.security.restarts_requested == 0 && m.BaseInstalled();
     },
     [](const Machine& m) { return m.fake.security.restarts_requested == 1; }},
    {"a removal of the same version that Windows Installer fails",
     {u"/silent"},
     [](Machine& m) {
       m.InstallProduct(settings::kProductCode, settings::kProductVersionText);
       m.fake.installer.products[settings::kProductCode].remove_result = exit_code::kRemovalFailed;
     },
     [](const Machine& m) { return !m.BaseInstalled(); },
     nullptr,
     exit_code::kRemovalFailed},
    // FAT32 keeps no access lists, and a scanner holds the earlier run's
    // cache file, sharing deletion: the cache folder is used as it stands,
    // and the package takes an alternate name there.
    {"an upgrade over a FAT32 drive's cache a scanner reads",
     {u"/silent"},
     [](Machine& m) {
       m.InstallProduct(settings::kProductCode, u"12.0.1041.7");
       m.fake.files.volumes_without_acls.insert(u"C:");
       const Text cache = Text(u"C:\\ProgramData\\") + settings::kProductCode + u"\\" +
                          settings::kCacheFileBaseName + u".msi";
       m.fake.files.AddFile(cache, kGerman);
       platform::FileHandle scanner = 0;
       m.fake.files.UserOpenSharingAll(cache, &scanner);
     },
     [](const Machine& m) { return m.Removed(settings::kProductCode) && m.BaseInstalled(); },
     [](const Machine& m) {
       const Text folder =
           fake::Folded(Text(u"C:\\ProgramData\\") + settings::kProductCode + u"\\");
       const auto& installs = m.fake.installer.installs;
       return m.fake.files.moved_aside.empty() && !installs.empty() &&
              fake::Folded(installs.back().package_path).rfind(folder, 0) == 0;
     }},
    {"a second copy while the first runs",
     {u"/silent"},
     [](Machine& m) { m.fake.process.mutexes.insert(u"Ombrix2012Installer"); },
     [](const Machine& m) { return m.fake.installer.installs.empty(); },
     nullptr,
     exit_code::kAlreadyRunning},
    {"the supported languages on the console",
     {u"/supportedlang"},
     [](Machine& m) { m.fake.console.attach_error = 0; },
     [](const Machine& m) { return m.fake.installer.installs.empty(); },
     [](const Machine& m) { return !m.fake.console.written.empty(); }},
    {"the supported languages redirected to a file from a console",
     {u"/supportedlang"},
     [](Machine& m) {
       m.fake.console.attach_error = 0;
       m.fake.console.standard_output_type = platform::file_type::kDisk;
     },
     // Nothing reaches the screen, so nothing is typed into its input.
     [](const Machine& m) {
       return m.fake.installer.installs.empty() && m.fake.console.written.empty() &&
              m.fake.console.input_keys.empty();
     },
     [](const Machine& m) { return !m.fake.console.standard_output.empty(); }},
    {"an unsupported language answered on the console",
     {u"/silent", u"/language", u"xx-XX"},
     [](Machine& m) { m.fake.console.attach_error = 0; },
     // At most one Enter, and only into the console the stub attached to
     // (the fake takes a key only while attached).
     [](const Machine& m) {
       return m.fake.installer.installs.empty() && m.fake.console.input_keys.size() <= 1;
     },
     [](const Machine& m) {
       return m.fake.console.input_keys.size() == 1 &&
              m.fake.console.written.find(u"\"xx-XX\" is not supported!") != Text::npos;
     }},
    {"the OS requirements message",
     {u"/silent"},
     [](Machine& m) {
       m.fake.system.version.major = 5;
       m.fake.system.version.minor = 0;
     },
     [](const Machine& m) { return m.fake.installer.installs.empty(); }},
};

// The steps that can do without their data, told by the calls they make.
bool InQuietStep(const Call& call) {
  const std::string method = call.method;
  auto starts = [&](const char* prefix) { return method.rfind(prefix, 0) == 0; };
  if (starts("Services::") || starts("TaskScheduler::") || starts("Sessions::") ||
      starts("MachineIdModule::")) {
    return true;
  }
  for (const char* shell :
       {"Shell::FindWindow", "Shell::IsWindow", "Shell::WindowProcessId", "Shell::OpenProcess",
        "Shell::OpenProcessToken", "Shell::DuplicatePrimaryToken", "Shell::CreateProcessWithToken",
        "Shell::ShellExecute", "Shell::TokenElevationKind", "Shell::ExecuteInDesktopShell"}) {
    if (method == shell) return true;
  }
  for (const char* msi :
       {"Installer::OpenDatabaseReadOnly", "Installer::DatabaseOpenView", "Installer::ViewExecute",
        "Installer::ViewFetch", "Installer::RecordGetString"}) {
    if (method == msi) return true;
  }
  const bool registry = starts("Registry::");
  return (registry && (call.subject.find("Session Manager") != std::string::npos ||
                       call.subject.find("SIDData") != std::string::npos)) ||
         (method == "FileSystem::MapReadOnly" &&
          call.subject.find("OmbrixSetup.exe") != std::string::npos);
}

// The calls whose subject is a path of a file or folder.
bool TakesPath(const std::string& method) {
  for (const char* call :
       {"FileSystem::GetTempFileName", "FileSystem::CreateForWrite", "FileSystem::OpenForRead",
        "FileSystem::OpenShareReadOnly", "FileSystem::DeleteFile",
        "FileSystem::CreateAndHoldDirectory", "FileSystem::OpenAndHoldDirectory",
        "FileSystem::OpenIn", "FileSystem::DeleteIn", "FileSystem::KeepOpenDeleteOnClose",
        "FileSystem::MoveAside", "FileSystem::LastWriteTime", "FileSystem::MapReadOnly",
        "FileSystem::SetCurrentDirectory", "Installer::InstallProduct", "Installer::EnableLog",
        "Installer::OpenDatabaseReadOnly", "MachineIdModule::Load"}) {
    if (method == call) return true;
  }
  return false;
}

bool KnownExitCode(std::uint32_t code) {
  for (std::uint32_t known :
       {exit_code::kDone, exit_code::kAlreadyRunning, exit_code::kMutexFailed,
        exit_code::kRemovalCancelled, exit_code::kRemovalFailed, exit_code::kRemovalSuspended}) {
    if (code == known) return true;
  }
  return false;
}

// The last message box the run asked for, shown or not.
const Call* LastBox(const std::vector<Call>& calls) {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (std::string(it->method) == "Ui::MessageBox") return &*it;
  }
  return nullptr;
}

bool StartsWithFatalContext(const std::string& text) {
  for (const char16_t* context : kFatalContexts) {
    if (text.rfind(Utf8FromText(context), 0) == 0) return true;
  }
  return false;
}

struct Outcome {
  std::uint32_t exit = 0;
  std::vector<Call> calls;
  std::vector<std::string> complaints;
  bool achieved = false;
  bool clean_road = false;
  bool ran_away = false;
};

// One run of the road with the plan, and what is wrong with how it ended.
Outcome RunScenario(const Scenario& scenario, const std::function<void(fake::SeamMonitor&)>& plan,
                    std::size_t call_limit) {
  Outcome result;
  Machine m(scenario.args);
  scenario.setup(m);
  plan(m.fake.seam);
  m.fake.seam.LimitCalls(call_limit);
  try {
    std::uint32_t returned = 0;
    const auto ended = m.ExitOf([&] { returned = RunStub(m.ctx); });
    result.exit = ended ? *ended : returned;
  } catch (const fake::Runaway& runaway) {
    result.ran_away = true;
    result.complaints.push_back("never ends (last call " + runaway.last_call + ")");
  } catch (const std::exception& e) {
    result.complaints.push_back(std::string("threw ") + e.what());
  }
  const auto& seam = m.fake.seam;
  result.calls = seam.calls();
  result.achieved = scenario.achieved(m);
  result.clean_road = !scenario.clean_road || scenario.clean_road(m);

  // What the run may hold to the end of the process besides the platform's
  // own: the base package's cache file, until its installation has returned.
  const auto& hold = m.ctx.PackageCache.Hold;
  std::uintptr_t cache = hold && hold->IsSet() ? hold->get() : 0;
  for (const auto& taken : seam.Outstanding()) {
    if (taken.kind != fake::Held::kFile || cache == 0) continue;
    if (taken.subject != seam.SubjectOf(fake::Held::kFile, cache)) continue;
    for (std::size_t i = taken.call; i < result.calls.size(); ++i) {
      const Call& call = result.calls[i];
      if (std::string(call.method) == "Installer::InstallProduct" &&
          call.subject == taken.subject) {
        cache = 0;  // installed, yet still held
      }
    }
  }
  if (std::string held = seam.Report({{fake::Held::kFile, cache}}); !held.empty()) {
    result.complaints.push_back(held);
  }
  if (!KnownExitCode(result.exit)) {
    const Call* box = LastBox(result.calls);
    if (box == nullptr || !StartsWithFatalContext(box->subject)) {
      result.complaints.push_back("exit code " + std::to_string(result.exit) +
                                  " without a fatal report: " + (box ? box->subject : "no box"));
    }
  }
  // A step that lost its data stops instead of going on with an empty or
  // partial name: every path handed to the platform is a whole one.
  for (const auto& call : result.calls) {
    if (!TakesPath(call.method)) continue;
    const std::string& path = call.subject;
    const bool whole =
        (path.size() > 3 && path[1] == ':' && path[2] == '\\') || path.rfind("\\\\", 0) == 0;
    if (!whole) {
      result.complaints.push_back(std::string(call.method) + " given \"" + path + "\"");
    }
  }
  // A file written in vain is gone (or empty), never left part-written.
  std::map<std::string, bool> broken;  // path -> a writing failed since it was made
  for (const auto& call : result.calls) {
    if (call.made_file) broken[call.subject] = false;
    if (std::string(call.method) == "FileSystem::Write" && call.failed) broken[call.subject] = true;
  }
  for (const auto& [path, failed] : broken) {
    if (!failed) continue;
    const auto file = m.fake.files.GetFile(TextFromUtf8(path));
    if (file && !file->data.empty()) {
      result.complaints.push_back("half-written file left: " + path);
    }
  }
  for (const auto& record : kRecords) {
    if (!record.whole_or_none(m, result.calls)) {
      result.complaints.push_back(std::string("half-written record: ") + record.name);
    }
  }
  // The desktop's user has the filtered token: an elevated run never opens a
  // page with its own rights, unless it saw no desktop and no task took the
  // page; a run nobody sees (a service's window station, a session without a
  // user) never does.
  const auto& sessions = m.fake.sessions;
  const bool unseen =
      (sessions.window_station_flags.value_or(0) & platform::winsta::kVisible) == 0 ||
      (sessions.user && sessions.user->empty());
  const bool elevated_over_the_user =
      m.fake.security.elevation == platform::token::kElevationFull &&
      m.fake.system.version.major >= 6 &&
      m.fake.shell.desktop_token_elevation != platform::token::kElevationFull;
  const bool desktop_seen = !m.fake.shell.windows.empty() &&
                            !FailedCall(result.calls, "Shell::FindWindow", "Progman") &&
                            !FailedCall(result.calls, "Shell::IsWindow", "");
  bool page_task = false;
  for (const auto& task : m.fake.scheduler.registrations) {
    page_task = page_task || task.name == settings::kPageTaskName;
  }
  if (unseen || (elevated_over_the_user && (desktop_seen || page_task))) {
    for (const auto& execution : m.fake.shell.executions) {
      if (execution.file.rfind(settings::kLinkHost, 0) == 0) {
        result.complaints.push_back("a page opened with the stub's rights: " +
                                    Utf8FromText(execution.file.substr(0, 60)));
      }
    }
  }
  return result;
}

// A quiet step that failed must leave the road as the clean run took it.
void CheckQuiet(const Outcome& run, const Outcome& clean, std::size_t n, Outcome* into) {
  if (!InQuietStep(run.calls.at(n - 1))) return;
  if (run.exit != clean.exit) {
    into->complaints.push_back("a quiet step ended the run: exit " + std::to_string(run.exit));
  } else if (!run.achieved) {
    into->complaints.push_back("a quiet step kept the road from what it achieves");
  }
}

std::string Describe(const Scenario& s, const std::vector<Call>& calls,
                     std::vector<std::size_t> failed) {
  std::string text = std::string(s.name) + ", failing";
  for (std::size_t n : failed) {
    text += " call " + std::to_string(n);
    if (n > calls.size()) continue;  // the run ended before it
    const Call& call = calls[n - 1];
    text += std::string(" ") + call.method;
    if (!call.subject.empty()) text += " \"" + call.subject + "\"";
  }
  return text;
}

// A number from the environment (scripts/anomaly sets them), else the default.
std::uint32_t Setting(const char* name, std::uint32_t default_value) {
  const char* value = std::getenv(name);
  return value != nullptr ? static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10))
                          : default_value;
}
std::uint32_t Seed() { return Setting("OMBRIX_ANOMALY_SEED", 2012); }
// Second failures drawn at random per road, beyond the next-call sweep.
std::size_t SampledDoubles() { return Setting("OMBRIX_ANOMALY_SAMPLES", 12); }

TEST(AnomalyTest, EveryFailingCallEndsSoundly) {
  const auto started = std::chrono::steady_clock::now();
  std::mt19937 random(Seed());
  std::vector<std::string> faults;
  std::size_t singles = 0;
  std::size_t doubles = 0;
  std::size_t persistent = 0;
  auto note = [&](const Outcome& run, const std::string& what) {
    for (const auto& complaint : run.complaints) faults.push_back(what + ": " + complaint);
  };

  for (const Scenario& s : kScenarios) {
    const Outcome clean = RunScenario(
        s, [](fake::SeamMonitor&) {}, kCleanCallLimit);
    EXPECT_TRUE(clean.complaints.empty()) << s.name << ": " << clean.complaints.front();
    // Failing the calls of a clean run that never ends would only repeat it, each time at length.
    if (clean.ran_away) continue;
    EXPECT_TRUE(clean.achieved && clean.clean_road) << s.name;
    EXPECT_EQ(clean.exit, s.clean_exit) << s.name;
    const std::size_t k = clean.calls.size();
    ASSERT_GT(k, 0u) << s.name;
    std::printf("%s: %zu calls\n", s.name, k);
    const std::size_t limit = 20 * k + 10000;

    // The calls a run failing call n still makes after it: its clean-up.
    std::vector<std::size_t> after(k + 1, 0);
    for (std::size_t n = 1; n <= k; ++n) {
      for (std::size_t variant = 0; variant < clean.calls[n - 1].variants; ++variant) {
        Outcome run = RunScenario(
            s, [&](fake::SeamMonitor& seam) { seam.FailCall(n, variant); }, limit);
        ++singles;
        if (run.calls.size() >= n) {
          CheckQuiet(run, clean, n, &run);
          if (variant == 0) after[n] = run.calls.size() - n;
        }
        note(run, Describe(s, clean.calls, {n}) + " way " + std::to_string(variant));
      }
    }

    // Second failures inside the clean-up of the first: the very next call
    // after each first failure, then a seeded sample of the few after it.
    auto fail_twice = [&](std::size_t n, std::size_t way_n, std::size_t m, std::size_t way_m) {
      Outcome run = RunScenario(
          s,
          [&](fake::SeamMonitor& seam) {
            seam.FailCall(n, way_n);
            seam.FailCall(m, way_m);
          },
          limit);
      ++doubles;
      note(run, Describe(s, run.calls, {n, m}) + " ways " + std::to_string(way_n) + "," +
                    std::to_string(way_m));
    };
    std::set<std::pair<std::size_t, std::size_t>> tried;
    for (std::size_t n = 1; n <= k; ++n) {
      if (after[n] == 0) continue;
      tried.insert({n, n + 1});
      fail_twice(n, 0, n + 1, 0);
    }
    const std::size_t wanted = tried.size() + SampledDoubles();
    for (std::size_t attempt = 0; attempt < 40 * wanted && tried.size() < wanted; ++attempt) {
      const std::size_t n = 1 + random() % k;
      if (after[n] < 2) continue;
      const std::size_t m = n + 2 + random() % std::min<std::size_t>(after[n] - 1, 7);
      if (!tried.insert({n, m}).second) continue;
      fail_twice(n, random() % clean.calls[n - 1].variants, m, random());
    }

    // Each method the road calls failing for good from its first call on,
    // and from its second (what worked once stops working).
    std::map<std::string, std::size_t> methods;
    for (const auto& call : clean.calls) ++methods[call.method];
    for (const auto& entry : methods) {
      const std::string& method = entry.first;  // a plain name the lambda can take
      const std::size_t count = entry.second;
      for (std::size_t from = 1; from <= std::min<std::size_t>(count, 2); ++from) {
        Outcome run = RunScenario(
            s, [&](fake::SeamMonitor& seam) { seam.FailEvery(method, from); }, limit);
        ++persistent;
        note(run, std::string(s.name) + ", failing every " + method + " from its call " +
                      std::to_string(from));
      }
    }
  }

  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("anomaly: %zu scenarios, %zu single failures, %zu double failures\n",
              std::size(kScenarios), singles, doubles);
  std::printf("anomaly: %zu runs with a method failing for good, seed %u, %.1f s\n", persistent,
              Seed(), seconds);
  EXPECT_GE(doubles, 100u);
  if (const char* log = std::getenv("OMBRIX_ANOMALY_LOG")) {
    if (std::FILE* out = std::fopen(log, "w")) {
      for (const auto& fault : faults) std::fprintf(out, "%s\n", fault.c_str());
      std::fclose(out);
    }
  }
  std::string listed;
  for (std::size_t i = 0; i < faults.size() && i < 40; ++i) listed += faults[i] + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " unsound ends, the first:\n" << listed;
}

}  // namespace
}  // namespace ombrix
