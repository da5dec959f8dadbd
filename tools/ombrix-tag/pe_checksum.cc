#include "tools/ombrix-tag/pe_checksum.h"

namespace ombrix::tagtool {

std::uint32_t PeChecksum(const std::vector<std::uint8_t>& image, std::uint32_t checksum_at) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < image.size(); i += 2) {
    if (i >= checksum_at && i < std::size_t{checksum_at} + 4) continue;
    std::uint32_t word = image[i];
    if (i + 1 < image.size()) word |= std::uint32_t{image[i + 1]} << 8;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return sum + static_cast<std::uint32_t>(image.size());
}

}  // namespace ombrix::tagtool
