// The installation itself: language packs, then the base package, through
// Windows Installer with the property strings, UI levels and logging of the
// run mode, and what follows a failure or a success.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix {

struct Context;

// 0, 1641 (reboot initiated) and 3010 (reboot required).
bool IsInstallSuccess(std::uint32_t result);

// The start of the base package's property string: the "/bpprops" text,
// " LANGSTRING=" with the tag, and " " with UserDefinedInstallText.
Text BasePropertyPrefix(const Context& ctx, const Text& language_tag);

struct BasePackageUi {
  int level;
  // " FASTOEM=1" when the package runs without UI, else empty.
  Text properties;
};

// The base package's UI level for the run mode.
BasePackageUi BasePackageUiFor(const Context& ctx);

// Installs the product for ctx.Installed.Action. Returns after a successful
// installation; ends the process with exit code 0 after a cancelled welcome
// dialog or a failed installation.
void RunInstaller(Context& ctx);

}  // namespace ombrix
