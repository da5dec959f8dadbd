// Whether the base package offers the partner toolbar, in which variant, and
// the toolbar installer it may run.
#pragma once

#include "platform/text.h"

namespace ombrix {

struct Context;

// True when the toolbar is registered with Internet Explorer (its toolbar
// value or its type library) and not disabled as an add-on.
bool IsToolbarPresent(const Context& ctx);

// False on Windows XP below Service Pack 3 and on every server product. Ends
// the process ("extract_kez:GetVersionEx") when the version cannot be read.
bool IsToolbarSystemSupported(const Context& ctx);

// Settles ctx.Toolbar.ToolbarMode and writes the toolbar installer to a
// temporary ".exe". Returns its path, or an empty text when no offer is made.
Text PrepareToolbarOffer(Context& ctx);

// The toolbar properties of the base package for the path PrepareToolbarOffer
// returned and the installation's language tag, each with its leading blank.
Text ToolbarProperties(const Context& ctx, const Text& toolbar_path, const Text& language_tag);

}  // namespace ombrix
