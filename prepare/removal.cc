#include "prepare/removal.h"

#include "core/context.h"
#include "core/installed_product.h"
#include "install/installer_run.h"
#include "links/pages.h"
#include "platform/error_codes.h"
#include "platform/installer.h"
#include "platform/registry.h"
#include "prepare/install_helper.h"
#include "prepare/product_object.h"
#include "prepare/removal_failure.h"
#include "prepare/service_control.h"
#include "prepare/shell_restart.h"
#include "ui/language_packs.h"
#include "ui/message_boxes.h"

namespace ombrix {

namespace {

constexpr char16_t kSetupKey[] = u"Software\\Ombrix\\Setup";
constexpr std::uint32_t kSetupKeyAccess = platform::reg::kRead | platform::reg::kWrite;
constexpr int kSameVersionQuestion = 2;

// Tells the installed product that the stub, not the user, removes it.
void MarkAutomaticRemoval(const Context& ctx) {
  platform::RegKey setup(ctx.os.registry);
  if (setup.Create(platform::RegRoot::CurrentUser, kSetupKey, kSetupKeyAccess) != 0) return;
  setup.SetString(u"AutoUninst", u"1");
}

// Whether a removal the user started goes ahead: the copy's helper answers,
// or else the user.
bool RemovalConfirmed(Context& ctx) {
  switch (RunUninstallHelper(ctx)) {
    case kUninstallGoOn:
      return true;
    case kUninstallDeclined:
      return false;
    case kUninstallAsk:
      break;
  }
  return ShowInstalledVersionMessage(ctx, ctx.Installed.InstalledProductCode,
                                     kSameVersionQuestion) == platform::mb::kIdYes;
}

}  // namespace

void RemoveInstalledVersion(Context& ctx, std::int32_t action, bool automatic) {
  CloseProductApps(ctx);
  if (automatic) {
    MarkAutomaticRemoval(ctx);
  } else if (!RemovalConfirmed(ctx)) {
    return;
  }

  // Taken while the shell still runs: the removal may take it down.
  CaptureDesktopToken(ctx);
  StopProductService(ctx);
  CallProductComObject(ctx);
  const platform::ScopedInternalUi basic_ui(ctx.os.installer, platform::msi::kUiLevelBasic);
  const std::uint32_t result = ctx.os.installer.ConfigureProduct(
      ctx.Installed.InstalledProductCode, platform::msi::kInstallLevelDefault,
      platform::msi::kStateAbsent);
  if (IsInstallSuccess(result)) {
    RemoveLanguagePacks(ctx, platform::msi::kUiLevelBasic);
  } else {
    if (automatic && action == kActionEarlierGeneration &&
        result == platform::error::kInstallUserExit) {
      OpenUpgradeCancelPage(ctx, false);
    }
    // The installed copy stays; its service should run again.
    StartProductService(ctx);
  }
  RestartShellIfMissing(ctx);
  EndOnRemovalFailure(ctx, result);
}

}  // namespace ombrix
