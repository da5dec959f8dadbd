#include "tools/ombrix-tag/der_reader.h"

#include <cstring>

namespace ombrix::tagtool {
namespace {

// Identifiers of tag number 31 and above continue in further octets.
constexpr std::uint8_t kHighTagNumber = 0x1F;
// Four length octets reach 4 GiB, more than a certificate table holds.
constexpr std::size_t kMaxLengthOctets = 4;

}  // namespace

bool DerReader::Next(DerElement* element) {
  if (failed_ || size_ - position_ < 2) return Fail();
  const std::uint8_t tag = data_[position_];
  std::size_t at = position_ + 1;
  if ((tag & kHighTagNumber) == kHighTagNumber) return Fail();
  const std::uint8_t first = data_[at++];
  std::size_t length = first;
  if (first & 0x80) {
    const std::size_t octets = first & 0x7F;
    // 0x80 is BER's indefinite length, which DER forbids.
    if (octets == 0 || octets > kMaxLengthOctets || size_ - at < octets) {
      return Fail();
    }
    length = 0;
    for (std::size_t i = 0; i < octets; ++i) length = length << 8 | data_[at++];
  }
  if (length > size_ - at) return Fail();
  element->tag = tag;
  element->contents = data_ + at;
  element->size = length;
  position_ = at + length;
  return true;
}

bool DerReader::Expect(std::uint8_t tag, DerElement* element) {
  return Next(element) && element->tag == tag;
}

bool IsObjectId(const DerElement& element, const std::uint8_t* contents, std::size_t size) {
  return element.tag == kDerObjectId && element.size == size &&
         std::memcmp(element.contents, contents, size) == 0;
}

}  // namespace ombrix::tagtool
