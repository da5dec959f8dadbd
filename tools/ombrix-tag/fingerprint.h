// A fast 64-bit fingerprint of a byte stream, strong against accidental
// change (every byte moves all four lanes through a multiply), about as fast
// as memory reads. It shows that each copy's bytes are the ones whose digest
// was checked against the signature, without hashing every copy again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ombrix::tagtool {

class Fingerprint {
 public:
  // Bytes in stream order; any split into pieces gives the same value.
  void Add(const std::uint8_t* data, std::size_t size);
  std::uint64_t Value() const;

 private:
  void Block(const std::uint8_t* block);

  std::uint64_t lanes_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                             0x082EFA98EC4E6C89ull};
  std::uint8_t pending_[32] = {};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace ombrix::tagtool
