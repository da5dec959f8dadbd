// The encodings of link parameter values. Pure text work: no platform calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace ombrix {

// Keeps 0-9, A-Z, a-z, "-", "]" and "."; turns every other ASCII code unit
// into "%" and two lower-case hex digits and every code unit from 0x80 on
// into a single "?" (the web site expects ASCII only).
Text EscapeValue(TextView text);

// RFC 4648 base64 with the URL alphabet ("-" and "_") and "~" as padding, no
// line breaks; empty input gives empty text.
Text EncodeBase64(const std::uint8_t* data, std::size_t size);
inline Text EncodeBase64(const Bytes& bytes) { return EncodeBase64(bytes.data(), bytes.size()); }

// The UTF-8 bytes of the text up to its first null, as WideCharToMultiByte
// (CP_UTF8, no flags) gives them: an unpaired surrogate becomes U+FFFD.
Bytes ToUtf8(TextView text);

}  // namespace ombrix
