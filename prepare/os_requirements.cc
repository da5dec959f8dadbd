#include "prepare/os_requirements.h"

#include "core/context.h"
#include "core/exit_codes.h"
#include "links/collect_install_info.h"
#include "links/encodings.h"
#include "links/install_info.h"
#include "links/machine_id_extraction.h"
#include "ombrix/build_settings.h"
#include "ui/resource_ids.h"

namespace ombrix {

namespace {

constexpr char16_t kWindowClass[] = u"hiddenwindow";
constexpr char16_t kProductWord[] = u"OBK2012";
constexpr std::uint32_t kStringCapacity = 1024;

Text String(const Context& ctx, std::uint32_t id) {
  return ctx.os.resources.LoadString(id, kStringCapacity);
}

}  // namespace

std::uint32_t OsRequirementFailureFor(const platform::OsVersion& version) {
  if (version.major < 5 || (version.major == 5 && version.minor == 0)) return kOsNotSupported;
  if (version.major == 5 && version.minor == 1 && version.service_pack_major < 2) {
    return kOsServicePackNeeded;
  }
  return kOsRequirementsMet;
}

void CheckOsRequirements(Context& ctx) {
  platform::OsVersion version;
  if (!ctx.os.system.GetVersionEx(&version)) return;
  ctx.Prepare.OsRequirementFailure = OsRequirementFailureFor(version);
  if (ctx.Prepare.OsRequirementFailure == kOsRequirementsMet) return;
  ShowOsRequirementsMessage(ctx);
  ctx.os.process.Exit(exit_code::kDone);
}

void ShowOsRequirementsMessage(Context& ctx) {
  const Text caption = String(ctx, IDS_OS_REQUIREMENTS_CAPTION);
  const Text not_supported = String(ctx, IDS_OS_NOT_SUPPORTED);
  platform::HiddenWindows& windows = ctx.os.windows;
  // Without the owner window no Help can reach the logic: the plain error.
  const auto plain_error = [&] {
    ctx.os.ui.MessageBox(0, not_supported, caption, platform::mb::kIconError);
  };
  if (!windows.RegisterHelpClass(
          kWindowClass, [&ctx](platform::WindowId window) { OnOsRequirementsHelp(ctx, window); })) {
    plain_error();
    return;
  }
  const platform::WindowId window = windows.CreateHiddenWindow(kWindowClass, kWindowClass);
  if (window == 0) {
    plain_error();
    return;
  }
  if (ctx.Prepare.OsRequirementFailure == kOsServicePackNeeded) {
    if (ctx.os.ui.MessageBox(window, String(ctx, IDS_OS_SERVICE_PACK_NEEDED), caption,
                             platform::mb::kYesNo | platform::mb::kIconWarning |
                                 platform::mb::kHelp) == platform::mb::kIdYes) {
      ctx.os.shell.ShellExecute(window, u"open", settings::kWindowsUpdateUrl, Text(), Text(),
                                platform::shell::kShow);
    }
  } else if (ctx.Prepare.OsRequirementFailure == kOsNotSupported) {
    ctx.os.ui.MessageBox(window, not_supported, caption,
                         platform::mb::kOk | platform::mb::kIconError | platform::mb::kHelp);
  }
  windows.DestroyWindow(window);
}

void OnOsRequirementsHelp(Context& ctx, platform::WindowId window) {
  const Text page = ctx.Prepare.OsRequirementFailure == kOsServicePackNeeded
                        ? Text(settings::kServicePackKbUrl)
                        : OsRequirementsLink(ctx);
  // The box stays open; a failed launch leaves nothing to do.
  ctx.os.shell.ShellExecute(window, u"open", page, Text(), Text(), platform::shell::kShow);
}

Text OsRequirementsLink(Context& ctx) {
  Text link = Text(settings::kLinkHost) + u"/link/?target=osrequirements" + u"&app=" +
              EscapeValue(kProductWord);
  InstallInfo info(kProductWord, ctx.Affiliate.AffiliateId, Text(), Text(), false);
  info.MachineIdLibraryPath = ExtractMachineIdLibrary(ctx);
  CollectInstallInfo(ctx, info);
  return link + info.GetQueryText();
}

}  // namespace ombrix
