#include "affiliate/affiliate_tag.h"

#include <climits>
#include <utility>

#include "affiliate/pair_tokens.h"
#include "core/affiliate_config.h"

namespace ombrix {
namespace {

constexpr TextView kKeyAffiliateId = u"AFFILIATEID";
constexpr TextView kKeyAffiliateIdFlags = u"AFFILIATEIDFLAGS";
constexpr TextView kKeyToolbarMode = u"TB_ID";

// As _wtoi reads a \w token: the leading digits, 0 when there are none, the
// largest int when they overflow it.
std::int32_t LeadingDecimal(TextView value) {
  std::int64_t result = 0;
  for (char16_t c : value) {
    if (c < u'0' || c > u'9') break;
    result = result * 10 + (c - u'0');
    if (result > INT32_MAX) return INT32_MAX;
  }
  return static_cast<std::int32_t>(result);
}

// Every piece between blanks must be an assignment to one of the three keys,
// and nothing may open a quoted value or smuggle in a line or tab: otherwise
// an altered tag could hand the base package properties of its own choosing.
bool HoldsOnlyAffiliateAssignments(const Text& text) {
  for (char16_t c : text) {
    if (c < 0x20 || c == u'"') return false;
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u' ', start);
    if (end == Text::npos) end = text.size();
    const TextView piece = TextView(text).substr(start, end - start);
    if (!piece.empty()) {
      bool allowed = false;
      for (TextView key : {kKeyAffiliateId, kKeyAffiliateIdFlags, kKeyToolbarMode}) {
        allowed |= piece.size() > key.size() && piece.substr(0, key.size()) == key &&
                   piece[key.size()] == u'=';
      }
      if (!allowed) return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

Text PropertyTextFromTag(const std::uint8_t* bytes, std::size_t size) {
  Text text;
  for (std::size_t i = 0; i < size && bytes[i] != 0; ++i) {
    const std::uint8_t byte = bytes[i] == '&' ? ' ' : bytes[i] == '.' ? '#' : bytes[i];
    text += static_cast<char16_t>(byte < 0x80 ? byte : 0xFF00 | byte);
  }
  return text;
}

AffiliateTagSettings ParseAffiliatePropertyText(const Text& property_text) {
  // Every text is built by construction or appending: GCC 12 warns falsely
  // (-Wrestrict) on assigning or prepending a literal in optimised builds.
  AffiliateTagSettings settings;
  settings.AffiliateId = Text(kDefaultAffiliateId);
  settings.AffiliateIdFlags = Text(kDefaultAffiliateIdFlags);

  PairTokens tokens(property_text);
  TextView key;
  while (tokens.Next(&key)) {
    TextView value;
    if (!tokens.Next(&value)) {
      settings.Rejection = Text(u"unexpected AID-Config");
      return settings;
    }
    if (key == kKeyAffiliateId) {
      settings.AffiliateId = Text(value);
    } else if (key == kKeyAffiliateIdFlags) {
      settings.AffiliateIdFlags = Text(value);
    } else if (key == kKeyToolbarMode) {
      settings.ToolbarMode = LeadingDecimal(value);
    } else {
      Text rejection(u"bad aid_config: ");
      rejection += property_text;
      settings.Rejection = std::move(rejection);
      return settings;
    }
  }
  if (settings.AffiliateId == kDefaultAffiliateId ||
      settings.AffiliateIdFlags == kDefaultAffiliateIdFlags ||
      !HoldsOnlyAffiliateAssignments(property_text)) {
    settings.Rejection = Text(u"Bad AID-Config");
  }
  return settings;
}

}  // namespace ombrix
