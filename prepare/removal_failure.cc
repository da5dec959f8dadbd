#include "prepare/removal_failure.h"

#include "core/context.h"
#include "core/failure.h"
#include "install/installer_run.h"
#include "platform/installer.h"

namespace ombrix {

void EndOnRemovalFailure(Context& ctx, std::uint32_t result) {
  if (IsInstallSuccess(result)) return;
  // Cancelled, failed or suspended: the installer's own result tells the caller.
  if (result == platform::msi::kUserExit || result == platform::msi::kInstallFailure ||
      result == platform::msi::kInstallSuspend) {
    ctx.os.process.Exit(result);
  }
  ctx.os.ui.MessageBox(0, SystemMessageText(ctx.os.system, result), u"Ombrix Kelvane",
                       platform::mb::kIconWarning | platform::mb::kOk);
  ctx.os.process.Exit(0);
}

}  // namespace ombrix
