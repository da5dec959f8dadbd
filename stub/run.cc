#include "stub/run.h"

#include "affiliate/extract_aidconfig.h"
#include "core/context.h"
#include "core/exit_codes.h"
#include "core/failure.h"
#include "install/installed_version.h"
#include "install/installer_run.h"
#include "install/package_cache.h"
#include "install/pending_renames.h"
#include "links/collect_install_info.h"
#include "links/install_info.h"
#include "links/machine_id_extraction.h"
#include "links/session_records.h"
#include "ombrix/build_settings.h"
#include "platform/error_codes.h"
#include "prepare/os_requirements.h"
#include "prepare/removal.h"
#include "prepare/shell_restart.h"
#include "stub/elevation.h"
#include "stub/options.h"
#include "stub/relaunch_marker.h"
#include "stub/rights.h"
#include "ui/message_boxes.h"

namespace ombrix {

namespace {

constexpr char16_t kMutexName[] = u"Ombrix2012Installer";
constexpr char16_t kShellRestartArgument[] = u"--force-shell-restart";

// Collected once for what the collection records in the registry on the way;
// the record itself is not used.
void CollectInstallInfoOnce(Context& ctx) {
  InstallInfo info(u"OBK2012", ctx.Affiliate.AffiliateId, Text(), Text(), false);
  info.MachineIdLibraryPath = ExtractMachineIdLibrary(ctx);
  CollectInstallInfo(ctx, info);
}

// Kinds of ShowInstalledVersionMessage.
constexpr int kNewerVersionMessage = 0;
constexpr int kOtherVersionMessage = 1;

void ActOnConfigureAction(Context& ctx) {
  switch (ctx.Installed.Action) {
    case kActionNotInstalled:
    case kActionEarlierGeneration:
      RunInstaller(ctx);
      break;
    case kActionOlderSameGeneration:
      if (ShowInstalledVersionMessage(ctx, ctx.Installed.InstalledProductCode,
                                      kOtherVersionMessage) == platform::mb::kIdYes) {
        RemoveInstalledVersion(ctx, kActionOlderSameGeneration, true);
        RunInstaller(ctx);
      }
      break;
    case kActionSameVersion:
      RemoveInstalledVersion(ctx, kActionSameVersion, false);
      break;
    case kActionNewerInstalled:
      ShowInstalledVersionMessage(ctx, ctx.Installed.InstalledProductCode, kNewerVersionMessage);
      break;
    default:
      break;
  }
}

}  // namespace

std::uint32_t RunStub(Context& ctx) {
  ctx.os.ui.InitCommonControls();
  // Before the arguments are read: they are then exactly the user's.
  TakeRelaunchMarker(ctx);
  ReadWebInstallerMode(ctx);
  if (!HasInstallRights(ctx)) RunElevationFlow(ctx);

  std::uint32_t mutex_error = 0;
  if (!ctx.os.process.CreateOwnedMutex(kMutexName, &mutex_error)) return exit_code::kMutexFailed;
  if (mutex_error == platform::error::kAlreadyExists) return exit_code::kAlreadyRunning;

  // Before the options, which may override the tag's id, flags and toolbar mode.
  extract_aidconfig(ctx);
  if (ctx.Arguments.size() == 2 && ctx.Arguments[1] == kShellRestartArgument) {
    RestartShellIfMissing(ctx);
    return exit_code::kDone;
  }
  ParseOptions(ctx);
  RecordSession(ctx);
  CollectInstallInfoOnce(ctx);
  CheckOsRequirements(ctx);

  const std::uint16_t version[4] = {settings::kVersionMajor, settings::kVersionMinor,
                                    settings::kVersionBuild, settings::kVersionRevision};
  const std::int32_t checked =
      GetRequiredMsiConfigureAction(ctx, settings::kProductCode, version, &ctx.Installed.Action);
  if (checked < 0) ReportFatal(ctx, checked, u"GetRequiredMsiConfigureAction failed: ");

  const Text package = ExtractMsi(ctx);
  if (PackageFilePendingRename(ctx, package)) {
    if (AskRestartForPendingSetup(ctx) == platform::mb::kIdYes) ctx.os.security.RequestRestart();
    return exit_code::kDone;
  }

  ActOnConfigureAction(ctx);
  return exit_code::kDone;
}

}  // namespace ombrix
