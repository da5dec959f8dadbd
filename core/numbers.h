// Numbers as decimal text, both ways, and as hexadecimal digits.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace ombrix {

// Unsigned decimal digits, no sign, padding or separators.
Text DecimalText(std::uint64_t value);

// Decimal digits with a leading "-" for negative values.
Text SignedDecimalText(std::int64_t value);

// Appends the low `digits` hexadecimal digits of `value`, upper case, with
// leading zeros.
void AppendHex(Text* out, std::uint64_t value, int digits);

// Which letters ReadHex takes for the digits 10 to 15.
enum class HexLetters { kUpperCase, kAnyCase };

// The value of the `digits` hexadecimal digits at `at` in `text`, or nullopt
// where the text ends first or a character is no such digit.
std::optional<std::uint64_t> ReadHex(TextView text, std::size_t at, int digits, HexLetters letters);

// The number _wtoi makes of the text: white space, a sign, leading digits;
// 0 without digits, saturated at the int range.
std::int32_t LeadingInteger(TextView text);

}  // namespace ombrix
