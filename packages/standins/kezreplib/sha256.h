// SHA-256 (FIPS 180-4) of a byte block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kezreplib {

std::array<std::uint8_t, 32> Sha256(const void* data, std::size_t size);

}  // namespace kezreplib
