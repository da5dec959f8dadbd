#include "stub/elevation.h"

#include "core/context.h"
#include "core/exit_codes.h"
#include "links/pages.h"
#include "platform/error_codes.h"
#include "platform/files.h"
#include "stub/handed_on.h"
#include "stub/relaunch_marker.h"
#include "stub/relaunch_parameters.h"
#include "stub/relaunch_path.h"
#include "stub/rights.h"
#include "ui/message_boxes.h"
#include "ui/small_dialogs.h"

namespace ombrix {

namespace {

constexpr std::int32_t kHelpAction = 1;
constexpr char16_t kRunAs[] = u"runas";

// Reasons the help page is given.
constexpr char16_t kReasonNoUac[] = u"xp";
constexpr char16_t kReasonNoticeRefused[] = u"wi";
constexpr char16_t kReasonElevationDeclined[] = u"uac";

[[noreturn]] void GiveUp(Context& ctx, const char16_t* reason) {
  OpenInstallHelpPage(ctx, kHelpAction, platform::error::kInstallUserExit,
                      ctx.Languages.DialogLanguage, reason);
  ctx.os.process.Exit(exit_code::kDone);
}

[[noreturn]] void RelaunchElevated(Context& ctx) {
  const Text module = ctx.os.files.ModuleFileName(platform::file::kMaxPath);
  const RelaunchPath path = ElevatedSessionPath(ctx, module);
  // Where the copy may not open its own file, it gets what it reads there.
  const HandedOnFacts facts = path.Seen ? HandedOnFacts() : ReadHandedOnFacts(ctx, module);
  const Text parameters = RelaunchMarker(facts) + u" " + RelaunchParameters(ctx.Arguments);
  const Text& program = path.Program;
  // The last input event then belongs to this process, which lets the
  // elevation prompt come to the front instead of waiting in the taskbar.
  ctx.os.ui.SendMouseMove();
  for (;;) {
    std::uint32_t error = 0;
    if (ctx.os.shell.ShellExecuteEx(platform::shell::kMaskFlagNoUi, kRunAs, program, parameters,
                                    platform::shell::kShowNormal, &error)) {
      ctx.os.process.Exit(exit_code::kDone);
    }
    // Anything but a declined prompt ends the run as a started relaunch does.
    if (error != platform::error::kCancelled) ctx.os.process.Exit(exit_code::kDone);
    if (ShowUacRetryDialog(ctx) != platform::mb::kIdRetry) GiveUp(ctx, kReasonElevationDeclined);
  }
}

}  // namespace

void RunElevationFlow(Context& ctx) {
  // Where elevation cannot give the rights, this is as a system without User
  // Account Control: relaunching would only prompt, or start, again.
  if (!IsVistaOrLater(ctx) || !ElevationCanGiveRights(ctx)) {
    ShowAdminRightsRequired(ctx);
    GiveUp(ctx, kReasonNoUac);
  }
  const SetupOptions& options = ctx.Options;
  if (options.WebInstaller && !options.WebInstallerNoDialog && ShowStartingDialog(ctx) != 1) {
    GiveUp(ctx, kReasonNoticeRefused);
  }
  RelaunchElevated(ctx);
}

}  // namespace ombrix
