// Shared by the fuzz targets: bytes to text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace ombrix::fuzz {

// Pairs of bytes as UTF-16 code units (unpaired surrogates included).
inline Text TextOfBytes(const std::uint8_t* data, std::size_t size) {
  Text text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  return text;
}

}  // namespace ombrix::fuzz
