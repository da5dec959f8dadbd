// The tag text conversion and parse on arbitrary tag bytes, against a
// reference drawn from the text alone: std::regex for the pairs, a split at
// blanks for the pieces.
#include <cstddef>

#include "affiliate/affiliate_tag.h"
#include "core/affiliate_config.h"
#include "regex_pairs.h"

namespace {

using ombrix::Text;
using ombrix::TextView;

constexpr TextView kId = u"AFFILIATEID";
constexpr TextView kFlags = u"AFFILIATEIDFLAGS";
constexpr TextView kToolbar = u"TB_ID";

// Nothing that could open a quoted value or start a line in the property string.
bool IsInert(TextView text) {
  for (char16_t c : text) {
    if (c < 0x20 || c == u'"') return false;
  }
  return true;
}

bool StartsWithAssignment(TextView piece) {
  for (TextView key : {kId, kFlags, kToolbar}) {
    if (piece.size() > key.size() && piece.substr(0, key.size()) == key &&
        piece[key.size()] == u'=') {
      return true;
    }
  }
  return false;
}

// Every non-empty blank-separated piece assigns one of the three keys.
bool PiecesAreAssignments(TextView text) {
  TextView rest = text;
  for (;;) {
    const std::size_t blank = rest.find(u' ');
    const TextView piece = rest.substr(0, blank);
    if (!piece.empty() && !StartsWithAssignment(piece)) return false;
    if (blank == TextView::npos) return true;
    rest.remove_prefix(blank + 1);
  }
}

struct Reference {
  Text rejection;
  Text id = ombrix::kDefaultAffiliateId;
  Text flags = ombrix::kDefaultAffiliateIdFlags;
  bool names_toolbar = false;
};

// What the stub must decide: the last value of each key wins, an unknown key
// rejects the whole text, and a text that keeps a default or breaks the
// property syntax is refused.
Reference ReferenceDecision(const Text& text) {
  Reference expected;
  const std::vector<Text> tokens = ombrix::fuzz::RegexPairTokens(text);
  for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
    const Text& key = tokens[i];
    if (key == kId) {
      expected.id = tokens[i + 1];
    } else if (key == kFlags) {
      expected.flags = tokens[i + 1];
    } else if (key == kToolbar) {
      expected.names_toolbar = true;
    } else {
      expected.rejection = u"bad aid_config: " + text;
      return expected;
    }
  }
  if (expected.id == ombrix::kDefaultAffiliateId ||
      expected.flags == ombrix::kDefaultAffiliateIdFlags || !IsInert(text) ||
      !PiecesAreAssignments(text)) {
    expected.rejection = u"Bad AID-Config";
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  const Text text = PropertyTextFromTag(data, size);
  if (text.size() > size) __builtin_trap();
  const AffiliateTagSettings settings = ParseAffiliatePropertyText(text);
  // An accepted text goes whole into the base package's properties: it must
  // not open a quoted value, start a line, or set any property but the three.
  if (settings.Rejection.empty() && (!IsInert(text) || !PiecesAreAssignments(text))) {
    __builtin_trap();
  }

  if (text.size() > fuzz::kMaxRegexUnits) return 0;
  const Reference expected = ReferenceDecision(text);
  // Refused for the right reason, and accepted only when nothing refuses it.
  if (settings.Rejection != expected.rejection) __builtin_trap();
  if (!expected.rejection.empty()) return 0;
  // The id, the flags and the toolbar choice come from the text's own pairs.
  if (settings.AffiliateId != expected.id || settings.AffiliateIdFlags != expected.flags ||
      settings.ToolbarMode.has_value() != expected.names_toolbar) {
    __builtin_trap();
  }
  return 0;
}
