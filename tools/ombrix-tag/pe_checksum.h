// The PE CheckSum field as the image loader and Authenticode tools compute
// it, summed piece by piece so a large file never has to be in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ombrix::tagtool {

// Offset of CheckSum in the NT headers (PE32 and PE32+ alike).
inline constexpr std::uint32_t kCheckSumOffset = 0x58;

// The ones'-complement sum of the file's 16-bit little-endian words plus the
// file's length. Pieces may come in any order and at any offset; the
// CheckSum field itself must be added as zeros (or left out).
class PeChecksum {
 public:
  void Add(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
  void Add(const PeChecksum& other) { sum_ += other.sum_; }
  std::uint32_t Finish(std::uint64_t file_length) const;

 private:
  // Wide enough for every word of a 4 GiB file without folding.
  std::uint64_t sum_ = 0;
};

}  // namespace ombrix::tagtool
