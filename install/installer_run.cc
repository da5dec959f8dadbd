#include "install/installer_run.h"

#include <vector>

#include "core/context.h"
#include "core/exit_codes.h"
#include "core/failure.h"
#include "core/installed_product.h"
#include "core/temp_files.h"
#include "install/package_cache.h"
#include "install/setup_state.h"
#include "install/toolbar_offer.h"
#include "install/toolbar_record.h"
#include "links/pages.h"
#include "links/session_records.h"
#include "platform/error_codes.h"
#include "prepare/removal.h"
#include "ui/language_packs.h"

namespace ombrix {

namespace {

namespace msi = platform::msi;
namespace error = platform::error;

constexpr char16_t kUnattendedTag[] = u"silent";
constexpr char16_t kWarningCaption[] = u"Ombrix Kelvane";
// The 2010 product generation: the oldest whose upgrade has its own page, and
// the one the base package must be told about.

bool FailsWithoutBox(std::uint32_t result) {
  return result == error::kInstallUserExit || result == error::kInstallFailure ||
         result == error::kInstallSuspend;
}

struct LanguageSelection {
  Text tag;
  std::vector<Text> pack_files;
};

LanguageSelection SelectLanguage(Context& ctx) {
  if (ctx.Options.Unattended()) {
    return {kUnattendedTag, SelectRequestedLanguagePacks(ctx, ctx.Options.Languages)};
  }
  LanguageChoice choice = ChooseLanguage(ctx, ctx.Installed.Action);
  if (choice.PackFile == kAbortMarker) {
    OpenInstallHelpPage(ctx, ctx.Installed.Action, error::kInstallUserExit, choice.Tag, Text());
    ctx.os.process.Exit(exit_code::kDone);
  }
  return {choice.Tag, {choice.PackFile}};
}

// Installs the packs in order at UI level "none", stopping at the first failure.
std::uint32_t InstallLanguagePacks(const Context& ctx, const std::vector<Text>& files,
                                   const Text& properties) {
  std::uint32_t result = error::kSuccess;
  for (const Text& file : files) {
    platform::ScopedInternalUi level(ctx.os.installer, msi::kUiLevelNone);
    result = ctx.os.installer.InstallProduct(file, properties);
    if (!IsInstallSuccess(result)) break;
  }
  return result;
}

// Turns logging on for the base package and returns the log's path.
Text StartBasePackageLog(Context& ctx) {
  const Text& requested = ctx.Options.BasePackageLog;
  if (!requested.empty()) {
    ctx.os.installer.EnableLog(msi::kLogModeVerbose, requested, msi::kLogAttributesAppend);
    return requested;
  }
  Text path = TempFileName(ctx);
  ctx.os.installer.EnableLog(msi::kLogModeActionStart, path, msi::kLogAttributesFlushEachLine);
  return path;
}

// Pages open only for a user who may be watching: not in silent runs, not
// on machines being prepared.
bool OpensPages(const Context& ctx) {
  return ctx.Options.Silent.empty() && !PreinstallModeSet(ctx);
}

void ReportFailure(Context& ctx, std::uint32_t result, const Text& language_tag) {
  RemoveLanguagePacks(ctx, msi::kUiLevelBasic);
  if (!FailsWithoutBox(result)) {
    ctx.os.ui.MessageBox(0, SystemMessageText(ctx.os.system, result), kWarningCaption,
                         platform::mb::kIconWarning);
  }
  if (!OpensPages(ctx)) return;
  const std::int32_t action = ctx.Installed.Action;
  if (ctx.Installed.InstalledMajorVersion >= kMajor2010 && result == error::kInstallUserExit &&
      action == kActionEarlierGeneration) {
    OpenUpgradeCancelPage(ctx, true);
  } else {
    OpenInstallHelpPage(ctx, action, result, language_tag, Text());
  }
}

}  // namespace

bool IsInstallSuccess(std::uint32_t result) {
  return result == error::kSuccess || result == error::kSuccessRebootInitiated ||
         result == error::kSuccessRebootRequired;
}

Text BasePropertyPrefix(const Context& ctx, const Text& language_tag) {
  return ctx.Options.BasePackageProperties + u" LANGSTRING=" + language_tag + u" " +
         UserDefinedInstallText(ctx);
}

BasePackageUi BasePackageUiFor(const Context& ctx) {
  const SetupOptions& options = ctx.Options;
  if (!options.Silent.empty() || !options.NoUi.empty()) return {msi::kUiLevelNone, u" FASTOEM=1"};
  if (!options.ReducedUi.empty() || PreinstallModeSet(ctx)) return {msi::kUiLevelBasic, Text()};
  return {msi::kUiLevelFull, Text()};
}

void RunInstaller(Context& ctx) {
  const Text base_package = ExtractMsi(ctx);
  EnsureSetupId(ctx);
  const LanguageSelection language = SelectLanguage(ctx);
  // An earlier generation goes before anything of this one is installed.
  if (ctx.Installed.Action == kActionEarlierGeneration) {
    RemoveInstalledVersion(ctx, kActionEarlierGeneration, true);
  }

  Text base_properties = BasePropertyPrefix(ctx, language.tag);
  const Text pack_properties = ctx.Options.LanguagePackProperties + u" ALLUSERS=1";
  RemoveLanguagePacks(ctx, msi::kUiLevelNone);
  base_properties += u" TRANSFORMS=:" + language.tag;
  const Text toolbar_path = PrepareToolbarOffer(ctx);
  base_properties += ToolbarProperties(ctx, toolbar_path, language.tag);

  if (!ctx.Options.LanguagePackLog.empty()) {
    ctx.os.installer.EnableLog(msi::kLogModeVerbose, ctx.Options.LanguagePackLog,
                               msi::kLogAttributesAppend);
  }
  std::uint32_t result = InstallLanguagePacks(ctx, language.pack_files, pack_properties);

  bool succeeded;
  {
    const BasePackageUi ui = BasePackageUiFor(ctx);
    platform::ScopedInternalUi level(ctx.os.installer, ui.level);
    base_properties += ui.properties;
    if (ctx.Installed.InstalledMajorVersion == kMajor2010) base_properties += u" OBUPGRADE=9";
    const Text log_path = StartBasePackageLog(ctx);
    const LogStart log_start = NoteLogStart(ctx, log_path);
    if (IsInstallSuccess(result)) {
      MarkCurrentSession(ctx);
      result = ctx.os.installer.InstallProduct(base_package, base_properties);
    }
    ctx.PackageCache.Hold.reset();
    RecordToolbarResult(ctx, log_path, log_start);
    succeeded = IsInstallSuccess(result);
    if (!succeeded) {
      ReportFailure(ctx, result, language.tag);
    } else if (result == error::kSuccess && OpensPages(ctx)) {
      OpenInstallHelpPage(ctx, ctx.Installed.Action, error::kSuccess, Text(), Text());
    }
  }
  if (!succeeded) {
    ClearCurrentSession(ctx);
    ctx.os.process.Exit(exit_code::kDone);
  }
  if (!toolbar_path.empty()) DeleteRunFile(ctx, toolbar_path);
}

}  // namespace ombrix
