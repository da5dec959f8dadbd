// Facts about the machine kept in the registry between runs: the
// installation identifier shared by the product generations, preinstall
// mode, and the property that carries the user's custom-installation choice.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// Makes sure "Software\Ombrix\Setup" holds a braced GUID as its default
// value: keeps a valid one, else takes over the 2011 (or, when its subkey is
// missing, the 2010) generation's identifier and deletes both subkeys, else
// writes a new one. Without a machine-wide key it creates one, or the user's
// when that fails. Every failure is silent.
void EnsureSetupId(const Context& ctx);

// True when "Software\Ombrix" holds "PreinstallMode" as the 32-bit number 1,
// looking in the 32-bit registry view first, then in the 64-bit one.
bool PreinstallModeSet(const Context& ctx);

// "USERDEFINST=" with 1 or 0 for the custom-installation choice, a blank and
// the affiliate property text.
Text UserDefinedInstallText(const Context& ctx);

}  // namespace ombrix
