#include "affiliate/affiliate_tag.h"

#include <climits>
#include <locale>
#include <regex>
#include <string>

#include "affiliate/affiliate_config.h"

namespace ombrix {
namespace {

constexpr char16_t kKeyAffiliateId[] = u"AFFILIATEID";
constexpr char16_t kKeyAffiliateIdFlags[] = u"AFFILIATEIDFLAGS";
constexpr char16_t kKeyToolbarMode[] = u"TB_ID";

// As _wtoi reads a \w token: the leading digits, 0 when there are none, the
// largest int when they overflow it.
std::int32_t LeadingDecimal(const Text& value) {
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
  static const TextView kAllowedStarts[] = {u"AFFILIATEID=", u"AFFILIATEIDFLAGS=", u"TB_ID="};
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u' ', start);
    if (end == Text::npos) end = text.size();
    const TextView piece = TextView(text).substr(start, end - start);
    if (!piece.empty()) {
      bool allowed = false;
      for (TextView prefix : kAllowedStarts) allowed |= piece.substr(0, prefix.size()) == prefix;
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
  AffiliateTagSettings settings;
  settings.AffiliateId = kDefaultAffiliateId;
  settings.AffiliateIdFlags = kDefaultAffiliateIdFlags;

  // libstdc++ has no regex over char16_t, and a wide regex would take \w from
  // the C runtime's Unicode tables, which differ between the builds. The
  // pattern needs only ASCII, so it runs over an 8-bit copy in which every
  // non-ASCII unit (a sign-extended tag byte) becomes a byte above 0x7F: in
  // the classic locale \w is then exactly [A-Za-z0-9_] and those bytes match
  // nothing, on both builds. Positions stay one to one; tokens are \w+, hence
  // ASCII, and widen back unchanged.
  std::string narrow;
  narrow.reserve(property_text.size());
  for (char16_t unit : property_text) narrow += static_cast<char>(unit < 0x80 ? unit : 0x80);
  std::regex pair_pattern;
  pair_pattern.imbue(std::locale::classic());
  pair_pattern.assign(R"((\w+)=#?(\w+))", std::regex::ECMAScript);

  const int groups[] = {1, 2};
  std::sregex_token_iterator token(narrow.begin(), narrow.end(), pair_pattern, groups);
  const std::sregex_token_iterator end;
  while (token != end) {
    const Text key = TextFromAscii(token->str());
    ++token;
    if (token == end) {
      settings.Rejection = u"unexpected AID-Config";
      return settings;
    }
    const Text value = TextFromAscii(token->str());
    ++token;
    if (key == kKeyAffiliateId) {
      settings.AffiliateId = value;
    } else if (key == kKeyAffiliateIdFlags) {
      settings.AffiliateIdFlags = value;
    } else if (key == kKeyToolbarMode) {
      settings.ToolbarMode = LeadingDecimal(value);
    } else {
      settings.Rejection = u"bad aid_config: " + property_text;
      return settings;
    }
  }
  if (settings.AffiliateId == kDefaultAffiliateId ||
      settings.AffiliateIdFlags == kDefaultAffiliateIdFlags ||
      !HoldsOnlyAffiliateAssignments(property_text)) {
    settings.Rejection = u"Bad AID-Config";
  }
  return settings;
}

}  // namespace ombrix
