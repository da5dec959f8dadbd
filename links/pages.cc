#include "links/pages.h"

#include "core/context.h"
#include "core/desktop_session.h"
#include "core/installed_product.h"
#include "core/numbers.h"
#include "links/collect_install_info.h"
#include "links/desktop_user_launch.h"
#include "links/install_info.h"
#include "links/machine_id_extraction.h"
#include "ombrix/build_settings.h"
#include "platform/security.h"
#include "platform/shell.h"
#include "platform/system.h"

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
  const Text explorer_arguments = quoted ? u"\"" + link + u"\"" : link;
  // A service or deployment agent opens nothing with its own rights, and
  // nothing where nobody would see it.
  if (!DesktopUserPresent(ctx)) {
    OpenForUnseenDesktop(ctx, explorer_arguments);
    return;
  }
  // Windows before Vista has no elevation: its runs stay as they are. A
  // token whose kind cannot be read counts as elevated.
  const std::uint32_t kind = ctx.os.security.TokenElevationKind();
  const bool elevated =
      kind != platform::token::kElevationLimited && kind != platform::token::kElevationDefault;
  if ((ctx.os.system.GetVersion() & 0xFF) >= 6 && elevated &&
      OpenAsDesktopUser(ctx, link, explorer_arguments)) {
    return;
  }
  platform::Shell& shell = ctx.os.shell;
  if (shell.ShellExecute(0, u"open", link, Text(), Text(), platform::shell::kShowNormal) >
      platform::shell::kExecuteFailureLimit) {
    return;
  }
  const Text explorer = ExplorerPath(ctx);
  if (explorer.empty()) return;
  shell.ShellExecute(0, u"open", explorer, explorer_arguments, Text(),
                     platform::shell::kShowNormal);
}

}  // namespace ombrix
