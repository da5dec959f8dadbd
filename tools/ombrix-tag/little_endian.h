// Little-endian fields of PE headers held in a byte vector; the caller keeps
// `at` inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ombrix::tagtool {

inline std::uint16_t GetLe16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t GetLe32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t{GetLe16(bytes, at)} | std::uint32_t{GetLe16(bytes, at + 2)} << 16;
}

inline void PutLe32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace ombrix::tagtool
