// Numbers in the texts the links read and write.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace ombrix {

// The number _wtoi makes of the text: white space, a sign, leading digits;
// 0 without digits, saturated at the int range.
std::int32_t LeadingInteger(TextView text);

// Decimal digits with a leading "-" for negative values.
Text SignedDecimalText(std::int64_t value);

}  // namespace ombrix
