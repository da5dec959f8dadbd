// The affiliate settings drawn from the tag in the executable's signature.
#pragma once

#include "platform/text.h"

namespace ombrix {

inline constexpr char16_t kDefaultAffiliateId[] = u"1";
inline constexpr char16_t kDefaultAffiliateIdFlags[] = u"64";

struct AffiliateConfig {
  // Windows Installer property syntax, handed whole to the base package.
  Text PropertyText = u"AFFILIATEID=1 AFFILIATEIDFLAGS=#64";
  Text AffiliateId = kDefaultAffiliateId;
  Text AffiliateIdFlags = kDefaultAffiliateIdFlags;
};

}  // namespace ombrix
