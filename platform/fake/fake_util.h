// Small helpers the fakes share.
#pragma once

#include "platform/text.h"

namespace ombrix::fake {

// Lower-cases A to Z only, as the platform compares names.
inline Text Folded(TextView text) {
  Text out(text);
  for (auto& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

inline Bytes BytesOf(TextView text, bool with_null) {
  Bytes out;
  for (char16_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  if (with_null) {
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

}  // namespace ombrix::fake
