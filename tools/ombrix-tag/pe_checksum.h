// The PE CheckSum field as the image loader and Authenticode tools compute it.
#pragma once

#include <cstdint>
#include <vector>

namespace ombrix::tagtool {

// Offset of CheckSum in the NT headers (PE32 and PE32+ alike).
inline constexpr std::uint32_t kCheckSumOffset = 0x58;

// The ones'-complement sum of the image's 16-bit little-endian words, the
// CheckSum field itself counted as zero, plus the image's length.
std::uint32_t PeChecksum(const std::vector<std::uint8_t>& image, std::uint32_t checksum_at);

}  // namespace ombrix::tagtool
