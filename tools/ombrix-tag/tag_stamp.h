// Stamping an affiliate tag into a signed PE32 image, and reading it back,
// over bytes in memory. Every refusal comes back as a message for the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::tagtool {

using Image = std::vector<std::uint8_t>;

// Empty when the stub would accept the tag text at start; otherwise why not.
std::string TagTextProblem(std::string_view tag);

// Writes `tag` into the slack of the image's certificate entry behind the
// signature blob, replacing an earlier tag, and fixes the entry's length, the
// security directory's size and the CheckSum. Returns an empty string and
// the stamped image, or the reason for refusing (nothing is written then).
std::string StampTag(const Image& image, std::string_view tag, Image* stamped);

// The tag text exactly as the stub's reader finds it; false when it finds none.
bool ReadTagText(const Image& image, std::string* tag);

}  // namespace ombrix::tagtool
