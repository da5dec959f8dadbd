// What the stub knows about the partner toolbar offer during one run.
#pragma once

#include <cstdint>

namespace ombrix {

// The toolbar offer numbers; any other value offers the second variant.
inline constexpr std::int32_t kToolbarNoOffer = 0;  // the installer could not be written out
inline constexpr std::int32_t kToolbarFirstVariant = 1;
inline constexpr std::int32_t kToolbarSecondVariant = 2;
inline constexpr std::int32_t kToolbarUndecided = 3;
inline constexpr std::int32_t kToolbarDeclined = 4;  // no offer: declined, present or unsupported

// What the installer log says became of the offer.
inline constexpr std::uint32_t kToolbarOutcomeNone = 0;
inline constexpr std::uint32_t kToolbarOutcomeOnlyHomepage = 1;     // "KEZ_only_homepage"
inline constexpr std::uint32_t kToolbarOutcomeWithoutHomepage = 2;  // "KEZ_Install_nohomepage"
inline constexpr std::uint32_t kToolbarOutcomeWithHomepage = 3;     // "KEZ_Install_homepage"
inline constexpr std::uint32_t kToolbarOutcomePresent = 4;          // already installed

struct ToolbarState {
  std::int32_t ToolbarMode = kToolbarUndecided;
  std::uint32_t ToolbarOutcome = kToolbarOutcomeNone;
  // Code of the last package dialog named in the installer log.
  std::uint32_t LastInstallerDialog = 0;
};

}  // namespace ombrix
