#include "prepare/shell_restart.h"

#include "core/context.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "prepare/shell_task.h"

namespace ombrix {

namespace {

constexpr char16_t kShellWindowClass[] = u"Progman";
constexpr char16_t kSafeBootOptionKey[] = u"system\\currentcontrolset\\control\\safeboot\\option";
constexpr char16_t kSafeBootKey[] = u"system\\currentcontrolset\\control\\safeboot";
constexpr std::uint32_t kShellNameCapacity = platform::file::kMaxPath;

Text FoldedAscii(TextView text) {
  Text out(text);
  for (auto& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

// In safe mode with an alternate shell ("Safe Mode with Command Prompt") the
// registry names it; otherwise system.ini does.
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
      char16_t buffer[kShellNameCapacity] = {};
      std::uint32_t capacity = sizeof(buffer);
      if (safe_boot.Query(u"AlternateShell", nullptr, reinterpret_cast<std::uint8_t*>(buffer),
                          &capacity) == 0) {
        // A value without its terminator stops at the buffer's end.
        const TextView text(buffer, kShellNameCapacity);
        name = Text(text.substr(0, text.find(u'\0')));
      }
    }
  }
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

  Text path;
  const std::uint32_t length = ctx.os.files.ExpandEnvironmentStrings(u"%SystemRoot%\\Explorer.EXE",
                                                                     kShellNameCapacity, &path);
  if (length < 1 || length > kShellNameCapacity) return false;

  if ((ctx.os.system.GetVersion() & 0xFF) < 6) {
    return ctx.os.shell.ShellExecute(0, Text(), path, Text(), Text(), platform::shell::kShow) >
           platform::shell::kExecuteFailureLimit;
  }
  // The stub runs elevated; a shell started from it would be too.
  return StartAsDesktopUser(ctx, path) || ScheduleShellStart(ctx, path);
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
