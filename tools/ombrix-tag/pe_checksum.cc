#include "tools/ombrix-tag/pe_checksum.h"

#include <cstring>

namespace ombrix::tagtool {

// The sum of the 16-bit words is taken modulo 0xFFFF in the end, and 2^16 is
// 1 modulo 0xFFFF, so adding the data as 32-bit little-endian words (both
// systems the tool runs on are little-endian) gives the same result with half
// the additions, which the compiler widens further. The words of a 4 GiB file
// sum to less than 2^62.
void PeChecksum::Add(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  if (size > 0 && offset % 2 == 1) sum_ += std::uint64_t{data[i++]} << 8;
  std::uint64_t sum = 0;
  for (; i + 4 <= size; i += 4) {
    std::uint32_t word;
    std::memcpy(&word, data + i, 4);
    sum += word;
  }
  sum_ += sum;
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
