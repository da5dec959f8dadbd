// A fast 64-bit fingerprint of a byte stream, about as fast as memory reads:
// every 8 bytes go through a multiply and a rotation into one of four lanes,
// whose start is a key drawn for the run, so someone who changes the input
// during the run cannot aim for the same value without the key. It shows
// that each copy's bytes are the ones whose digest was checked against the
// signature, without hashing every copy again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ombrix::tagtool {

using FingerprintKey = std::array<std::uint64_t, 4>;

// A key for one run, from the system's random source.
FingerprintKey NewFingerprintKey();

class Fingerprint {
 public:
  explicit Fingerprint(const FingerprintKey& key);
  // Bytes in stream order; any split into pieces gives the same value.
  void Add(const std::uint8_t* data, std::size_t size);
  std::uint64_t Value() const;

 private:
  void Block(const std::uint8_t* block);

  std::uint64_t lanes_[4];
  std::uint8_t pending_[32] = {};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace ombrix::tagtool
