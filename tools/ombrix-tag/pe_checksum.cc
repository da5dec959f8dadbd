#include "tools/ombrix-tag/pe_checksum.h"

namespace ombrix::tagtool {

void PeChecksum::Add(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  if (size > 0 && offset % 2 == 1) sum_ += std::uint64_t{data[i++]} << 8;
  for (; i + 1 < size; i += 2) sum_ += data[i] | std::uint64_t{data[i + 1]} << 8;
  if (i < size) sum_ += data[i];
}

std::uint32_t PeChecksum::Finish(std::uint64_t file_length) const {
  // Folding the carries at the end gives what folding after every word does:
  // both are the sum modulo 0xFFFF, and zero only when every word is.
  std::uint64_t sum = sum_;
  while (sum >> 16 != 0) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + file_length);
}

}  // namespace ombrix::tagtool
