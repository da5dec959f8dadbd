// Text as the stub handles it: UTF-16 code units on every build, so the logic
// behaves the same on the Linux twin as on Windows (surrogate pairs included).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

using Text = std::u16string;
using TextView = std::u16string_view;
using Bytes = std::vector<std::uint8_t>;

// UTF-8 <-> UTF-16 for tests, tools and diagnostics; invalid input becomes U+FFFD.
std::string Utf8FromText(TextView text);
// The same bytes without std::string, for the stub's own code (which then
// carries no 8-bit string code at all).
Bytes Utf8BytesFromText(TextView text);
Text TextFromUtf8(std::string_view utf8);

// Widens 8-bit text one byte per code unit (ASCII in, ASCII out).
Text TextFromAscii(std::string_view ascii);

// Replaces each "%s" of the format, left to right, by the next argument; a
// missing argument leaves nothing. "%%" is a literal percent sign.
Text FormatText(TextView format, std::initializer_list<TextView> args);

}  // namespace ombrix
