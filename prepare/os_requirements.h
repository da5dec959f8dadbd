// Turning away systems older than Windows XP with Service Pack 2: a message
// with a Help button that opens a page about the requirement.
#pragma once

#include <cstdint>

#include "platform/system.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace ombrix {

struct Context;

inline constexpr std::uint32_t kOsRequirementsMet = 0;
inline constexpr std::uint32_t kOsNotSupported = 1;
inline constexpr std::uint32_t kOsServicePackNeeded = 2;

// What the version means: below 5.1 not supported, 5.1 before Service Pack 2
// needs the service pack, anything else qualifies.
std::uint32_t OsRequirementFailureFor(const platform::OsVersion& version);

// Returns when the system qualifies or its version cannot be read; otherwise
// shows the message and ends the process with exit code 0.
void CheckOsRequirements(Context& ctx);

// The message for ctx.Prepare.OsRequirementFailure, owned by a hidden window
// whose Help opens the page; without that window a plain error box.
void ShowOsRequirementsMessage(Context& ctx);

// What Help does while the message is up: the knowledge-base article about
// the service pack, or the maker's requirements page with the install
// information.
void OnOsRequirementsHelp(Context& ctx, platform::WindowId window);

// settings::kLinkHost + "/link/?target=osrequirements&app=OBK2012" + the install
// information query.
Text OsRequirementsLink(Context& ctx);

}  // namespace ombrix
