#include "links/desktop_user_launch.h"

#include "core/context.h"
#include "core/desktop_session.h"
#include "core/prepare_state.h"
#include "core/text_edits.h"
#include "core/user_task.h"
#include "ombrix/build_settings.h"
#include "platform/com.h"
#include "platform/security.h"
#include "platform/shell.h"

namespace ombrix {

namespace {

// Who sits at the desktop, told by the token of the process that owns its
// window: someone with the stub's own rights (a shell started elevated),
// someone with fewer (`token`, when it could be taken, is theirs), or no
// desktop at all.
enum class DesktopUser { kNone, kAsElevated, kLessPrivileged };

DesktopUser FindDesktopUser(const Context& ctx, platform::KernelObject* token) {
  platform::Shell& shell = ctx.os.shell;
  const platform::WindowId window = shell.FindWindow(u"Progman");
  if (window == 0 || !shell.IsWindow(window)) return DesktopUser::kNone;
  const std::uint32_t process_id = shell.WindowProcessId(window);
  platform::KernelObject process(
      shell, process_id == 0
                 ? 0
                 : shell.OpenProcess(platform::shell::kProcessQueryInformation, process_id));
  // A process this run may not look into is another user's, or less privileged.
  if (!process.IsSet()) return DesktopUser::kLessPrivileged;
  platform::KernelObject own(
      shell, shell.OpenProcessToken(
                 process.get(), platform::shell::kTokenQuery | platform::shell::kTokenDuplicate));
  if (!own.IsSet()) return DesktopUser::kLessPrivileged;
  if (shell.TokenElevationKind(own.get()) == platform::token::kElevationFull) {
    return DesktopUser::kAsElevated;
  }
  *token = platform::KernelObject(shell, shell.DuplicatePrimaryToken(own.get()));
  return DesktopUser::kLessPrivileged;
}

// The file manager with the link, started by the Task Scheduler as the
// session's user with that user's unelevated token. Without a name for the
// task's account nothing is started: a task without one runs as the run's
// own account. True when the task was registered and started.
bool OpenThroughUserTask(const Context& ctx, const Text& explorer, const Text& explorer_arguments) {
  const std::optional<Text> account = LoggedOnAccount(ctx);
  return account && !explorer.empty() &&
         ScheduleUserTask(
             ctx,
             {settings::kPageTaskName, u"Ombrix Setup - Open Page", explorer, explorer_arguments},
             account);
}

}  // namespace

Text ExplorerPath(const Context& ctx) {
  Text windows = ctx.os.files.SystemWindowsDirectory();
  if (windows.empty()) windows = ctx.os.files.WindowsDirectory();
  if (windows.empty()) return Text();
  return WithTrailingBackslash(windows) + u"explorer.exe";
}

bool OpenAsDesktopUser(const Context& ctx, const Text& link, const Text& explorer_arguments) {
  platform::Shell& shell = ctx.os.shell;
  platform::KernelObject desktop_token(shell);
  const DesktopUser user = FindDesktopUser(ctx, &desktop_token);
  if (user == DesktopUser::kAsElevated) return false;
  const Text explorer = ExplorerPath(ctx);
  if (user == DesktopUser::kLessPrivileged) {
    const platform::ScopedComApartment apartment(ctx.os.com);
    if (shell.ExecuteInDesktopShell(u"open", link, Text(), platform::shell::kShowNormal) >= 0) {
      return true;
    }
    if (!explorer.empty() && shell.ExecuteInDesktopShell(u"open", explorer, explorer_arguments,
                                                         platform::shell::kShowNormal) >= 0) {
      return true;
    }
  }
  // The user's token: Explorer's own, or with Explorer gone (the removal's
  // helper may have closed it) the one taken from it before the removal.
  const platform::KernelObject& token =
      desktop_token.IsSet() ? desktop_token : ctx.Prepare.DesktopToken;
  if (token.IsSet() && !explorer.empty() &&
      shell.CreateProcessWithToken(token.get(), u"\"" + explorer + u"\" " + explorer_arguments)) {
    return true;
  }
  // No Explorer and no token (Explorer gone, another shell, a server without
  // one), or the token refused: the scheduler still knows the user's.
  if (OpenThroughUserTask(ctx, explorer, explorer_arguments)) return true;
  // With no desktop window, no token and no task either (a scheduler that
  // runs no task, as Wine's), the run opens the page itself as it always
  // has; beside a desktop whose user has fewer rights it opens none.
  return user != DesktopUser::kNone;
}

void OpenForUnseenDesktop(const Context& ctx, const Text& explorer_arguments) {
  OpenThroughUserTask(ctx, ExplorerPath(ctx), explorer_arguments);
}

}  // namespace ombrix
