// install_probe RESULT-FILE COMMAND [ARGS...]: runs one of the stub's
// installation steps on the real platform, for the Wine tests, and writes
// what it returned to RESULT-FILE (UTF-8).
//   version                 GetRequiredMsiConfigureAction for the configured
//                           product: "RESULT ACTION MAJOR PRODUCT-CODE"
//   pending ENTRY...        sets the pending file renames to the entries, then
//                           ExtractMsi and PackageFilePendingRename: "1" or "0"
//                           (Wine carries out pending renames when its server
//                           starts, so the value is set in this process)
//   install [--failing-base] [--failing-pack] STUB-ARGUMENTS...
//                           the stub's options, the session record and the
//                           installer run for "not installed": "returned"
//                           when the run returned (a success); a run that
//                           ends the process writes nothing
//   relaunch-path DEVICE TARGET PATH
//                           defines DEVICE as TARGET for the session, as SUBST
//                           does (unless TARGET is "-"), then the path the
//                           elevated relaunch would take for PATH: "1 PROGRAM"
//                           where the elevated session sees it, "0 PROGRAM"
//                           where not
// The failing switches carry the failing base package or Spanish pack in
// place of the working one.
#include "platform/win32/windows_api.h"

#include <cstdio>
#include <vector>

#include "core/context.h"
#include "core/numbers.h"
#include "install/installed_version.h"
#include "install/installer_run.h"
#include "install/package_cache.h"
#include "install/pending_renames.h"
#include "links/session_records.h"
#include "ombrix/build_settings.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "stub/options.h"
#include "stub/relaunch_path.h"
#include "tests/wine/programs/probe-support/probe_command_line.h"
#include "tests/wine/programs/probe-support/probe_main.h"
#include "tests/wine/programs/probe-support/probe_result.h"

namespace {

using ombrix::Text;
using ombrix::probe::Hex;
using ombrix::probe::WriteResult;

bool SetPendingRenames(ombrix::Context& ctx, const std::vector<Text>& entries) {
  Text data;
  for (const Text& entry : entries) data += entry + u'\0';
  data += u'\0';
  ombrix::platform::RegKey key(ctx.os.registry);
  if (key.Open(ombrix::platform::RegRoot::LocalMachine,
               u"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
               ombrix::platform::reg::kSetValue) != 0) {
    return false;
  }
  return key.Set(u"PendingFileRenameOperations", ombrix::platform::reg::kMultiSz,
                 reinterpret_cast<const std::uint8_t*>(data.data()),
                 static_cast<std::uint32_t>(data.size() * sizeof(char16_t))) == 0;
}

// The executable's resources, with some names answered by other resources.
class SwappedResources : public ombrix::platform::Resources {
 public:
  explicit SwappedResources(ombrix::platform::Resources& resources) : resources_(resources) {}
  void Swap(const Text& name) { swapped_.push_back(name); }

  std::uint32_t FindRcData(const Text& name, ombrix::platform::ResourceData* data) override {
    for (const Text& swapped : swapped_) {
      if (swapped == name) return resources_.FindRcData(u"FAILING_" + name, data);
    }
    return resources_.FindRcData(name, data);
  }
  std::vector<Text> RcDataNames() override { return resources_.RcDataNames(); }
  Text LoadString(std::uint32_t id, std::uint32_t capacity) override {
    return resources_.LoadString(id, capacity);
  }

 private:
  ombrix::platform::Resources& resources_;
  std::vector<Text> swapped_;
};

}  // namespace

int ombrix::probe::Run(ombrix::platform::win32::Win32Platform& win32, int, wchar_t**) {
  std::vector<Text> args;
  if (!ombrix::probe::ReadResultFileAndCommand("install_probe", &args)) return 2;
  const ombrix::platform::Platform& real = win32.platform();
  SwappedResources resources(real.resources);
  // Every capability the real one, but the resources.
  ombrix::platform::Platform platform{
      real.registry, real.files,     resources,     real.installer, real.system,   real.process,
      real.ui,       real.console,   real.security, real.library,   real.services, real.shell,
      real.com,      real.scheduler, real.sessions, real.windows,   real.dialogs};
  ombrix::Context ctx(platform);
  const Text& result_file = args[1];
  const Text& command = args[2];
  Text result;
  if (command == u"version" && args.size() == 3) {
    const std::uint16_t version[4] = {
        ombrix::settings::kVersionMajor, ombrix::settings::kVersionMinor,
        ombrix::settings::kVersionBuild, ombrix::settings::kVersionRevision};
    std::int32_t action = 0;
    const std::int32_t code = ombrix::GetRequiredMsiConfigureAction(
        ctx, ombrix::settings::kProductCode, version, &action);
    result = Hex(static_cast<std::uint32_t>(code)) + u" " + ombrix::DecimalText(action) + u" " +
             ombrix::DecimalText(ctx.Installed.InstalledMajorVersion) + u" " +
             ctx.Installed.InstalledProductCode;
  } else if (command == u"pending") {
    if (!SetPendingRenames(ctx, {args.begin() + 3, args.end()})) return 3;
    result = ombrix::PackageFilePendingRename(ctx, ombrix::ExtractMsi(ctx)) ? u"1" : u"0";
  } else if (command == u"install") {
    ctx.Arguments.push_back(args[0]);
    for (std::size_t i = 3; i < args.size(); ++i) {
      if (args[i] == u"--failing-base") {
        resources.Swap(u"MSI");
      } else if (args[i] == u"--failing-pack") {
        resources.Swap(u"OBLANGPACK_ES_ES");
      } else {
        ctx.Arguments.push_back(args[i]);
      }
    }
    ombrix::ParseOptions(ctx);
    ombrix::RecordSession(ctx);
    ctx.Installed.Action = ombrix::kActionNotInstalled;
    ombrix::RunInstaller(ctx);
    result = u"returned";
  } else if (command == u"relaunch-path" && args.size() == 6) {
    const wchar_t* device = ombrix::platform::win32::Wide(args[3]);
    const bool defined = args[4] != u"-";
    if (defined && !::DefineDosDeviceW(0, device, ombrix::platform::win32::Wide(args[4]))) {
      return 3;
    }
    const ombrix::RelaunchPath path = ombrix::ElevatedSessionPath(ctx, args[5]);
    if (defined) ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, device, nullptr);
    result = Text(path.Seen ? u"1 " : u"0 ") + path.Program;
  } else {
    std::fputs("install_probe: unknown command\n", stderr);
    return 2;
  }
  return WriteResult(result_file, result) ? 0 : 4;
}
