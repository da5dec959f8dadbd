// Which version of the product Windows Installer reports, and what to do
// about it.
#pragma once

#include <cstdint>

#include "core/installed_product.h"
#include "platform/text.h"

namespace ombrix {

struct Context;

// Major, minor, build, revision.
using VersionNumbers = std::uint16_t[4];

// "VersionString" of the product, read into 32 characters, trying the given
// code, the compatibility entry's code and the two fallback codes. Returns
// the Windows Installer result of the last query made (0 on success) and the
// text. Sets ctx.Installed.InstalledProductCode when another code answered.
std::uint32_t QueryInstalledVersion(Context& ctx, const Text& product_code, Text* version);

// major.minor.build[.revision], each number read as wcstoul reads it and
// below 65536. E_INVALIDARG for a missing text, E_FAIL for a malformed one,
// 0 otherwise; `version` is written only on success.
std::int32_t ParseVersion(const Text* text, VersionNumbers version);

// The action for an installed version against the package's version.
std::int32_t DecideConfigureAction(const VersionNumbers installed, const VersionNumbers package);

// Decides the ConfigureAction for the package's product code and version.
// Returns 0 with the action, or a negative (folded Windows Installer) code
// with the action 0. An installed version text that does not parse ends the
// process ("GetRequiredMsiConfigureAction1").
std::int32_t GetRequiredMsiConfigureAction(Context& ctx, const Text& product_code,
                                           const std::uint16_t version[4], std::int32_t* action);

}  // namespace ombrix
