#include "tools/ombrix-tag/fingerprint.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace ombrix::tagtool {
namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;  // odd: a bijection
constexpr std::uint64_t kMixer = 0xC2B2AE3D27D4EB4Full;

std::uint64_t RotateLeft(std::uint64_t value, int bits) {
  return value << bits | value >> (64 - bits);
}

// Little-endian, as both systems the tool runs on are.
std::uint64_t Word(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

std::uint64_t Avalanche(std::uint64_t value) {
  value ^= value >> 33;
  value *= kMixer;
  value ^= value >> 29;
  value *= kMultiplier;
  return value ^ value >> 32;
}

}  // namespace

FingerprintKey NewFingerprintKey() {
  std::random_device random;
  FingerprintKey key;
  for (std::uint64_t& word : key) word = std::uint64_t{random()} << 32 | random();
  return key;
}

Fingerprint::Fingerprint(const FingerprintKey& key) {
  for (int lane = 0; lane < 4; ++lane) lanes_[lane] = key[lane];
}

void Fingerprint::Block(const std::uint8_t* block) {
  for (std::size_t lane = 0; lane < 4; ++lane) {
    lanes_[lane] = RotateLeft(lanes_[lane] + Word(block + 8 * lane) * kMixer, 31) * kMultiplier;
  }
}

void Fingerprint::Add(const std::uint8_t* data, std::size_t size) {
  length_ += size;
  if (pending_size_ > 0) {
    const std::size_t take = std::min(size, sizeof pending_ - pending_size_);
    std::memcpy(pending_ + pending_size_, data, take);
    pending_size_ += take;
    data += take;
    size -= take;
    if (pending_size_ < sizeof pending_) return;
    Block(pending_);
    pending_size_ = 0;
  }
  for (; size >= sizeof pending_; data += sizeof pending_, size -= sizeof pending_) Block(data);
  std::memcpy(pending_, data, size);
  pending_size_ = size;
}

std::uint64_t Fingerprint::Value() const {
  std::uint64_t value = length_ * kMultiplier;
  for (int lane = 0; lane < 4; ++lane)
    value = RotateLeft(value ^ Avalanche(lanes_[lane]), 27) * kMixer;
  for (std::size_t i = 0; i < pending_size_; ++i) {
    value = RotateLeft(value ^ (pending_[i] * kMultiplier), 11) * kMixer;
  }
  return Avalanche(value);
}

}  // namespace ombrix::tagtool
