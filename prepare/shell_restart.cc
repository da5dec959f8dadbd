#include "prepare/shell_restart.h"

#include <algorithm>

#include "core/context.h"
#include "core/desktop_session.h"
#include "core/user_task.h"
#include "ombrix/build_settings.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace ombrix {

namespace {

constexpr char16_t kShellWindowClass[] = u"Progman";
constexpr char16_t kSafeBootOptionKey[] = u"system\\currentcontrolset\\control\\safeboot\\option";
constexpr char16_t kSafeBootKey[] = u"system\\currentcontrolset\\control\\safeboot";
constexpr char16_t kWinlogonKey[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr std::uint32_t kShellNameCapacity = platform::file::kMaxPath;

Text FoldedAscii(TextView text) {
  Text out(text);
  for (auto& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

// A value read into the shell-name buffer as text, its type not examined; a
// value without its terminator stops at the end of its data.
Text ShellValue(const platform::RegKey& key, const Text& name) {
  std::uint8_t buffer[kShellNameCapacity * sizeof(char16_t)] = {};
  std::uint32_t size = sizeof(buffer);
  if (key.Query(name, nullptr, buffer, &size) != 0) return Text();
  return platform::RegistryText(buffer, std::min<std::size_t>(size, sizeof(buffer)));
}

// The shell Windows starts at logon: Userinit takes the user's own Winlogon
// "Shell" (Vista and later), else the machine's. Winlogon reads the machine's
// value in the native view, which on 64-bit Windows is not the one a 32-bit
// program reads (nor the one system.ini maps to for it): an administrator's
// custom shell lives there. The flag is ignored on 32-bit Windows.
Text WinlogonShellName(const Context& ctx) {
  if ((ctx.os.system.GetVersion() & 0xFF) >= 6) {
    platform::RegKey user(ctx.os.registry);
    if (user.Open(platform::RegRoot::CurrentUser, kWinlogonKey, platform::reg::kRead) == 0) {
      Text name = ShellValue(user, u"Shell");
      if (!name.empty()) return name;
    }
  }
  platform::RegKey machine(ctx.os.registry);
  if (machine.Open(platform::RegRoot::LocalMachine, kWinlogonKey,
                   platform::reg::kRead | platform::reg::kWow64_64Key) != 0) {
    return Text();
  }
  return ShellValue(machine, u"Shell");
}

// In safe mode with an alternate shell ("Safe Mode with Command Prompt") the
// registry names it; otherwise Winlogon's setting does, and system.ini where
// Winlogon has none.
Text ConfiguredShellName(const Context& ctx) {
  Text name;
  platform::RegKey option(ctx.os.registry);
  if (option.Open(platform::RegRoot::LocalMachine, kSafeBootOptionKey, platform::reg::kRead) == 0) {
    std::uint8_t bytes[4] = {};
    std::uint32_t size = sizeof(bytes);
    option.Query(u"UseAlternateShell", nullptr, bytes, &size);
    option.Reset();
    const std::uint32_t use_alternate = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                        (static_cast<std::uint32_t>(bytes[3]) << 24);
    platform::RegKey safe_boot(ctx.os.registry);
    if (use_alternate != 0 &&
        safe_boot.Open(platform::RegRoot::LocalMachine, kSafeBootKey, platform::reg::kRead) == 0) {
      name = ShellValue(safe_boot, u"AlternateShell");
    }
  }
  if (name.empty()) name = WinlogonShellName(ctx);
  if (name.empty()) {
    const std::uint32_t length = ctx.os.files.GetPrivateProfileString(
        u"boot", u"Shell", u"explorer", kShellNameCapacity, u"system.ini", &name);
    // 259 is a name cut off at the buffer's end.
    if (length == 0 || length >= kShellNameCapacity - 1) name.clear();
  }
  return name;
}

bool ShellWindowExists(const Context& ctx) {
  const platform::WindowId window = ctx.os.shell.FindWindow(kShellWindowClass);
  return window != 0 && ctx.os.shell.IsWindow(window);
}

bool StartShellIfMissing(const Context& ctx) {
  const Text shell_name = FoldedAscii(ConfiguredShellName(ctx));
  // Another shell is never started in Explorer's place.
  if (shell_name != u"explorer" && shell_name != u"explorer.exe") return false;
  if (ShellWindowExists(ctx)) return false;
  // A shell started from a service's window station would be SYSTEM's.
  if (!DesktopUserPresent(ctx)) return false;

  Text path;
  const std::uint32_t length = ctx.os.files.ExpandEnvironmentStrings(u"%SystemRoot%\\Explorer.EXE",
                                                                     kShellNameCapacity, &path);
  if (length < 1 || length > kShellNameCapacity) return false;

  if ((ctx.os.system.GetVersion() & 0xFF) < 6) {
    return ctx.os.shell.ShellExecute(0, Text(), path, Text(), Text(), platform::shell::kShow) >
           platform::shell::kExecuteFailureLimit;
  }
  // The stub runs elevated; a shell started from it would be too.
  return StartAsDesktopUser(ctx, path) ||
         ScheduleUserTask(
             ctx,
             {settings::kShellRestartTaskName, u"Ombrix Setup - Force Shell Restart", path, Text()},
             SessionUserName(ctx));
}

}  // namespace

void CaptureDesktopToken(Context& ctx) {
  platform::Shell& shell = ctx.os.shell;
  const platform::WindowId window = shell.FindWindow(kShellWindowClass);
  if (window == 0 || !shell.IsWindow(window)) return;
  const std::uint32_t process_id = shell.WindowProcessId(window);
  if (process_id == 0) return;
  platform::KernelObject process(
      shell, shell.OpenProcess(platform::shell::kProcessQueryInformation, process_id));
  if (!process.IsSet()) return;
  platform::KernelObject token(
      shell, shell.OpenProcessToken(process.get(), platform::shell::kTokenDuplicate));
  if (!token.IsSet()) return;
  ctx.Prepare.DesktopToken =
      platform::KernelObject(shell, shell.DuplicatePrimaryToken(token.get()));
}

bool RestartShellIfMissing(Context& ctx) {
  const bool started = StartShellIfMissing(ctx);
  ctx.Prepare.DesktopToken.Reset();
  return started;
}

bool StartAsDesktopUser(const Context& ctx, const Text& path) {
  if (!ctx.Prepare.DesktopToken.IsSet()) return false;
  return ctx.os.shell.CreateProcessWithToken(ctx.Prepare.DesktopToken.get(), path);
}

}  // namespace ombrix
