#include "core/numbers.h"

#include <algorithm>
#include <limits>

namespace ombrix {

Text DecimalText(std::uint64_t value) {
  char16_t digits[21];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  Text out;
  while (n > 0) out += digits[--n];
  return out;
}

void AppendHex(Text* out, std::uint64_t value, int digits) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *out += kHex[(value >> shift) & 0xF];
}

std::optional<std::uint64_t> ReadHex(TextView text, std::size_t at, int digits,
                                     HexLetters letters) {
  if (at > text.size() || text.size() - at < static_cast<std::size_t>(digits)) return std::nullopt;
  std::uint64_t value = 0;
  for (int i = 0; i < digits; ++i) {
    const char16_t c = text[at + static_cast<std::size_t>(i)];
    std::uint64_t digit = 0;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else if (letters == HexLetters::kAnyCase && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value << 4 | digit;
  }
  return value;
}

std::int32_t LeadingInteger(TextView text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() + std::int64_t{1};
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min(value * 10 + (text[i] - u'0'), kLimit);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, kLimit - 1));
}

Text SignedDecimalText(std::int64_t value) {
  if (value >= 0) return DecimalText(static_cast<std::uint64_t>(value));
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on inserting a
  // literal in front of a string in optimised builds.
  Text text(u"-");
  text += DecimalText(0 - static_cast<std::uint64_t>(value));
  return text;
}

}  // namespace ombrix
