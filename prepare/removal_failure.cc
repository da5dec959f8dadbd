#include "prepare/removal_failure.h"

#include "core/context.h"
#include "core/exit_codes.h"
#include "core/failure.h"
#include "install/installer_run.h"
#include "platform/error_codes.h"
#include "platform/installer.h"

namespace ombrix {

namespace {

struct PassedOn {
  std::uint32_t result;
  std::uint32_t exit_code;
};
constexpr PassedOn kPassedOn[] = {
    {platform::error::kInstallUserExit, exit_code::kRemovalCancelled},
    {platform::error::kInstallFailure, exit_code::kRemovalFailed},
    {platform::error::kInstallSuspend, exit_code::kRemovalSuspended},
};

}  // namespace

void EndOnRemovalFailure(const Context& ctx, std::uint32_t result) {
  if (IsInstallSuccess(result)) return;
  // Cancelled, failed or suspended: the installer's own result tells the caller.
  for (const PassedOn& passed : kPassedOn) {
    if (result == passed.result) ctx.os.process.Exit(passed.exit_code);
  }
  ctx.os.ui.MessageBox(0, SystemMessageText(ctx.os.system, result), u"Ombrix Kelvane",
                       platform::mb::kIconWarning | platform::mb::kOk);
  ctx.os.process.Exit(exit_code::kDone);
}

}  // namespace ombrix
