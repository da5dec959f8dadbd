// Facts about the running Windows in the forms the link parameters use.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/system.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// "ll-CC" from the locale's ISO 639 and ISO 3166 names; nullopt when either
// cannot be read.
std::optional<Text> LocaleTag(const Context& ctx, std::uint32_t lcid);

// The user's nation as two letters, or the empty text (also on systems
// without the geographical functions).
Text UserCountryCode(const Context& ctx);

// "a.b.c.d" from the two halves of a file version, most significant first.
Text FileVersionText(std::uint32_t most_significant, std::uint32_t least_significant);

// The edition number of a Windows of major version 5 or below: 0 for a
// server, otherwise 4 (Professional), 1 (Home), 8 (Embedded), 9 (Media
// Center), 7 (Tablet PC) or 0 (Starter); the system metrics win.
std::uint32_t LegacyEditionNumber(const Context& ctx, const platform::OsVersion& version);

}  // namespace ombrix
