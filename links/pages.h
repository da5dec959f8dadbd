// The help and feedback pages on the maker's web site, opened in the user's
// browser with the install information appended.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix {

struct Context;

// The install-help page for an outcome: `action` is the configure action (or
// 1), `code` the installer's result (0 after a success), `tag` the language
// tag sent on failures, `reason` the "ob_cr" value or empty.
void OpenInstallHelpPage(Context& ctx, std::int32_t action, std::uint32_t code, const Text& tag,
                         const Text& reason);

// The cancelled-upgrade page, when the installed product is of the 2010
// generation or later; `with_version` adds its major version. False when it
// did nothing.
bool OpenUpgradeCancelPage(Context& ctx, bool with_version);

// Hands the link to the default browser; when that fails, to the shell's file
// manager, with the link in quotation marks when `quoted`.
void OpenInBrowser(const Context& ctx, const Text& link, bool quoted);

}  // namespace ombrix
