#include "install/toolbar_offer.h"

#include "core/context.h"
#include "core/failure.h"
#include "core/resource_export.h"
#include "core/temp_files.h"
#include "core/toolbar_state.h"
#include "ombrix/build_settings.h"
#include "ui/language_table.h"

namespace ombrix {

namespace {

using platform::RegKey;
using platform::RegRoot;

// The add-on's "Flags" value when the browser has it disabled.
constexpr std::uint32_t kAddOnDisabled = 1;

bool ToolbarRegistered(const Context& ctx) {
  RegKey toolbars(ctx.os.registry);
  if (toolbars.Open(RegRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar",
                    platform::reg::kRead) == 0) {
    std::uint32_t size = 0;
    if (toolbars.Query(settings::kToolbarClsid, nullptr, nullptr, &size) == 0) return true;
  }
  RegKey type_library(ctx.os.registry);
  return type_library.Open(RegRoot::ClassesRoot, Text(u"TypeLib\\") + settings::kToolbarTypeLib,
                           platform::reg::kRead) == 0;
}

bool AddOnDisabled(const Context& ctx) {
  RegKey settings_key(ctx.os.registry);
  if (settings_key.Open(RegRoot::CurrentUser,
                        Text(u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\") +
                            settings::kToolbarClsid,
                        platform::reg::kRead) != 0) {
    return false;
  }
  std::uint8_t data[4] = {0, 0, 0, 0};
  std::uint32_t type = 0;
  std::uint32_t size = sizeof data;
  if (settings_key.Query(u"Flags", &type, data, &size) != 0 || type != platform::reg::kDword ||
      size != sizeof data) {
    return false;
  }
  return (data[0] | (data[1] << 8) | (data[2] << 16) |
          (static_cast<std::uint32_t>(data[3]) << 24)) == kAddOnDisabled;
}

// Blanks in a property value would end it early: the installer removes the
// quotation marks again, so the package sees exactly the path.
Text PropertyValue(const Text& value) {
  return value.find(u' ') == Text::npos ? value : u"\"" + value + u"\"";
}

}  // namespace

bool IsToolbarPresent(const Context& ctx) { return ToolbarRegistered(ctx) && !AddOnDisabled(ctx); }

bool IsToolbarSystemSupported(const Context& ctx) {
  platform::OsVersion version;
  if (!ctx.os.system.GetVersionEx(&version)) {
    const std::uint32_t error = ctx.os.process.LastError();
    // A failure without a reason must not end the process with exit code 0.
    ReportFatal(ctx, error == 0 ? kEFail : FoldWin32Error(static_cast<std::int32_t>(error)),
                u"extract_kez:GetVersionEx");
  }
  if (version.major == 5 && version.minor == 1 && version.service_pack_major < 3) return false;
  return version.product_type == platform::sys::kNtWorkstation;
}

Text PrepareToolbarOffer(Context& ctx) {
  ToolbarState& toolbar = ctx.Toolbar;
  if (IsToolbarPresent(ctx)) {
    toolbar.ToolbarMode = kToolbarDeclined;
    toolbar.ToolbarOutcome = kToolbarOutcomePresent;
  } else if (!IsToolbarSystemSupported(ctx)) {
    toolbar.ToolbarMode = kToolbarDeclined;
  }

  const Text placeholder = TempFileName(ctx);
  Text path = placeholder + u".exe";
  // The suffix can take the name past MAX_PATH in the longest temporary
  // folders: then, as for any failed export, no offer, and the empty file
  // that reserved the name goes too.
  if (WriteResourceToFile(ctx, path, u"KEZ_TOOLBAR") < 0) {
    DeleteRunFile(ctx, placeholder);
    toolbar.ToolbarMode = kToolbarNoOffer;
    path.clear();
  }
  if (toolbar.ToolbarMode == kToolbarUndecided) {
    switch (ctx.os.system.UnixTime() % 3) {
      case 1:
        toolbar.ToolbarMode = kToolbarSecondVariant;
        break;
      case 2:
        toolbar.ToolbarMode = kToolbarFirstVariant;
        break;
      default:
        toolbar.ToolbarMode = kToolbarDeclined;
        break;
    }
  }
  if (toolbar.ToolbarMode == kToolbarDeclined && !path.empty()) {
    DeleteRunFile(ctx, path);
    path.clear();
  }
  return path;
}

Text ToolbarProperties(const Context& ctx, const Text& toolbar_path, const Text& language_tag) {
  if (toolbar_path.empty()) return u" SHOW_KEZ=0";
  Text properties = u" SHOW_KEZ=1 KEZ_COMMAND=" + PropertyValue(toolbar_path) + u" KEZ_LANG=" +
                    Text(ShortLanguageCode(language_tag));
  if (ctx.Toolbar.ToolbarMode == kToolbarFirstVariant) {
    properties += u" PROP_KEZ1=1 PROP_KEZ2=1 KEZ_SOURCE=tt014";
  } else {
    properties += u" KEZ_SOURCE=tt015";
  }
  return properties;
}

}  // namespace ombrix
