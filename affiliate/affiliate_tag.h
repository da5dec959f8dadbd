// The affiliate tag's text and what the stub draws from it. Pure functions,
// shared by the stub at start-up and by the distributors' stamping tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace ombrix {

// The tag bytes up to the first zero byte (or `size`) as Windows Installer
// property text: "&" becomes a blank, "." becomes "#", and each byte is
// widened with sign extension (0x80 and above become 0xFF80 to 0xFFFF).
Text PropertyTextFromTag(const std::uint8_t* bytes, std::size_t size);

struct AffiliateTagSettings {
  // Empty when the text is accepted; otherwise the fatal text the stub ends with.
  Text Rejection;
  Text AffiliateId;
  Text AffiliateIdFlags;
  // Set only when the text names TB_ID.
  std::optional<std::int32_t> ToolbarMode;
};

// Reads AFFILIATEID, AFFILIATEIDFLAGS and TB_ID from the property text. The
// text is rejected when a key has no value ("unexpected AID-Config"), when a
// key is not one of the three ("bad aid_config: " and the text), when the id
// or the flags keep their defaults, and, because the text goes whole into the
// base package's property string, when it holds a quotation mark, a control
// character or a blank-separated piece that is not one of the three
// assignments ("Bad AID-Config").
AffiliateTagSettings ParseAffiliatePropertyText(const Text& property_text);

}  // namespace ombrix
