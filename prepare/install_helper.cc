#include "prepare/install_helper.h"

#include "core/context.h"
#include "core/failure.h"
#include "core/installed_product.h"
#include "core/text_edits.h"
#include "install/registry_string.h"
#include "platform/shell.h"

namespace ombrix {

namespace {

constexpr char16_t kUninstallKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char16_t kHelperName[] = u"OBInstallHelper.exe";
constexpr std::uint32_t kHelperPollMs = 10;
// Copies before the 2011 generation have no helper that answers.
constexpr std::uint32_t kFirstGenerationWithHelper = kMajor2011;

enum class HelperRun { kNoFolder, kNotStarted, kEnded };

// Runs the installed copy's helper with the option and waits for its end;
// *exit_code is 0 when it could not be read.
HelperRun RunHelper(const Context& ctx, const Text& option, std::uint32_t* exit_code) {
  *exit_code = 0;
  Text folder;
  if (GetInstallLocation(ctx, ctx.Installed.InstalledProductCode, &folder) != 0) {
    return HelperRun::kNoFolder;
  }
  const Text path = WithTrailingBackslash(folder) + kHelperName;
  platform::KernelObject process(ctx.os.shell);
  // A damaged copy's folder may lack the helper: an unattended run must not
  // stop on the shell's "cannot find" box.
  constexpr std::uint32_t kMask = platform::shell::kMaskNoCloseProcess |
                                  platform::shell::kMaskNoAsync | platform::shell::kMaskFlagNoUi;
  if (!ctx.os.shell.ExecuteForProcess(kMask, u"open", path, option, platform::shell::kShowNormal,
                                      process.Receive())) {
    return HelperRun::kNotStarted;
  }
  // The wait handles the thread's messages: the windows the thread owns must
  // answer a helper that sends them a broadcast, or each would wait on the
  // other for ever. Where the process cannot be waited on, its exit code is
  // polled instead. A failed query keeps the code read before, so failing at
  // once ends with 0.
  std::uint32_t code = 0;
  for (;;) {
    const std::uint32_t wait =
        ctx.os.shell.MsgWaitForProcess(process.get(), platform::shell::kInfinite);
    if (wait == platform::shell::kMessagesHandled) continue;
    std::uint32_t value = 0;
    if (!ctx.os.shell.GetExitCode(process.get(), &value)) break;
    code = value;
    // A helper that ended with 259 has ended all the same.
    if (wait == platform::shell::kProcessEnded || code != platform::shell::kStillActive) break;
    ctx.os.system.Sleep(kHelperPollMs);
  }
  *exit_code = code;
  return HelperRun::kEnded;
}

}  // namespace

bool CloseProductApps(const Context& ctx) {
  std::uint32_t ignored = 0;
  return RunHelper(ctx, u"--close-obkapps", &ignored) != HelperRun::kNotStarted;
}

UninstallAnswer RunUninstallHelper(const Context& ctx) {
  if (ctx.Installed.InstalledMajorVersion < kFirstGenerationWithHelper) return kUninstallAsk;
  std::uint32_t code = 0;
  if (RunHelper(ctx, u"--uninstall-nocturo", &code) != HelperRun::kEnded) return kUninstallAsk;
  if (code == kUninstallGoOn) return kUninstallGoOn;
  if (code == kUninstallDeclined) return kUninstallDeclined;
  return kUninstallAsk;
}

std::int32_t GetInstallLocation(const Context& ctx, const Text& product_code, Text* folder) {
  Text name;
  if (!ReadRegistryString(ctx, kUninstallKey + product_code, u"displayName", &name) ||
      !ReadRegistryString(ctx, kUninstallKey + name, u"InstallLocation", folder)) {
    return kEFail;
  }
  return 0;
}

}  // namespace ombrix
