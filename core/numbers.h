// Numbers as decimal text, both ways, and as hexadecimal digits.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix {

// Unsigned decimal digits, no sign, padding or separators.
Text DecimalText(std::uint64_t value);

// Decimal digits with a leading "-" for negative values.
Text SignedDecimalText(std::int64_t value);

// Appends the low `digits` hexadecimal digits of `value`, upper case, with
// leading zeros.
void AppendHex(Text* out, std::uint64_t value, int digits);

// The number _wtoi makes of the text: white space, a sign, leading digits;
// 0 without digits, saturated at the int range.
std::int32_t LeadingInteger(TextView text);

}  // namespace ombrix
