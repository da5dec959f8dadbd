#include "tools/ombrix-tag/fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace ombrix {
namespace {

using tagtool::Fingerprint;
using tagtool::FingerprintKey;

constexpr FingerprintKey kKey = {0x0123456789ABCDEFull, 0x0F1E2D3C4B5A6978ull, 42, 7};

std::uint64_t Of(const std::vector<std::uint8_t>& bytes, const FingerprintKey& key = kKey) {
  Fingerprint fingerprint(key);
  fingerprint.Add(bytes.data(), bytes.size());
  return fingerprint.Value();
}

std::vector<std::uint8_t> Sample() {
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return bytes;
}

// The stream may come in pieces of any size: the value is the whole's.
TEST(TagFingerprintTest, PiecesGiveTheWhole) {
  const std::vector<std::uint8_t> bytes = Sample();
  for (std::size_t piece : {1, 3, 31, 32, 33, 64, 999}) {
    Fingerprint fingerprint(kKey);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      fingerprint.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    EXPECT_EQ(fingerprint.Value(), Of(bytes)) << piece;
  }
}

// Each change a rebuilt or damaged stub shows gives another value: a bit
// anywhere (in a whole block, in the tail), two words swapped, a zero byte
// more or less; and another key gives another value for the same bytes.
TEST(TagFingerprintTest, ChangesGiveOtherValues) {
  const std::vector<std::uint8_t> bytes = Sample();
  std::set<std::uint64_t> values = {Of(bytes)};
  std::size_t variants = 1;
  for (std::size_t at : {0, 7, 8, 31, 32, 500, 991, 999}) {
    for (int bit : {0, 7}) {
      std::vector<std::uint8_t> changed = bytes;
      changed[at] ^= static_cast<std::uint8_t>(1 << bit);
      values.insert(Of(changed));
      ++variants;
    }
  }
  std::vector<std::uint8_t> swapped = bytes;
  std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 32);
  values.insert(Of(swapped));
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  values.insert(Of(longer));
  values.insert(Of(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)));
  values.insert(Of(bytes, FingerprintKey{1, 2, 3, 4}));
  variants += 4;
  EXPECT_EQ(values.size(), variants);
}

}  // namespace
}  // namespace ombrix
