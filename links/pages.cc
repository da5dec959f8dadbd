#include "links/pages.h"

#include "core/context.h"
#include "core/installed_product.h"
#include "core/numbers.h"
#include "core/text_edits.h"
#include "links/collect_install_info.h"
#include "links/install_info.h"
#include "links/machine_id_extraction.h"
#include "ombrix/build_settings.h"
#include "platform/shell.h"

namespace ombrix {

namespace {

// The first installed generation that has the cancelled-upgrade page.
constexpr std::uint32_t kFirstGenerationWithUpgradePage = kMajor2010;

Text WebInstallerValue(const SetupOptions& options) {
  if (!options.WebInstaller) return u"0";
  if (options.WebInstallerAdmin) return u"2";
  if (options.WebInstallerNoDialog) return u"3";
  return u"1";
}

// A fresh record collected for this one link: its query text.
Text InstallInformation(Context& ctx, const Text& ui_language) {
  InstallInfo info(u"OBK2012", ctx.Affiliate.AffiliateId, u"", ui_language, false);
  info.MachineIdLibraryPath = ExtractMachineIdLibrary(ctx);
  CollectInstallInfo(ctx, info);
  return info.GetQueryText();
}

}  // namespace

void OpenInstallHelpPage(Context& ctx, std::int32_t action, std::uint32_t code, const Text& tag,
                         const Text& reason) {
  Text link = Text(settings::kLinkHost) + u"/link/?target=installhelp";
  link += u"&errorcode=" + DecimalText(code);
  if (!reason.empty()) link += u"&ob_cr=" + reason;
  link += u"&ob_wi=" + WebInstallerValue(ctx.Options);
  link += u"&action=" + DecimalText(static_cast<std::uint64_t>(std::int64_t{action}));
  // After a success the product's own stored language is the one to report.
  link += InstallInformation(ctx, code != 0 ? tag : Text());
  OpenInBrowser(ctx, link, true);
}

bool OpenUpgradeCancelPage(Context& ctx, bool with_version) {
  const std::uint32_t installed = ctx.Installed.InstalledMajorVersion;
  if (installed < kFirstGenerationWithUpgradePage) return false;
  Text link = Text(settings::kLinkHost) + u"/link/?target=cancelationduringupgrade";
  if (with_version) link += u"&uninstalledversion=" + DecimalText(installed);
  link += InstallInformation(ctx, Text());
  OpenInBrowser(ctx, link, false);
  return true;
}

void OpenInBrowser(const Context& ctx, const Text& link, bool quoted) {
  platform::Shell& shell = ctx.os.shell;
  if (shell.ShellExecute(0, u"open", link, Text(), Text(), platform::shell::kShowNormal) >
      platform::shell::kExecuteFailureLimit) {
    return;
  }
  // By full path: a bare "explorer.exe" would be looked for in the current
  // folder first, where a download may have put one. From the shared Windows
  // folder: on a terminal server a user may have a private one of their own.
  Text windows = ctx.os.files.SystemWindowsDirectory();
  if (windows.empty()) windows = ctx.os.files.WindowsDirectory();
  if (windows.empty()) return;
  shell.ShellExecute(0, u"open", WithTrailingBackslash(windows) + u"explorer.exe",
                     quoted ? u"\"" + link + u"\"" : link, Text(), platform::shell::kShowNormal);
}

}  // namespace ombrix
