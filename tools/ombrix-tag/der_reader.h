// A minimal reader of DER, enough to walk a PKCS#7 SignedData to the digest
// it signs. It takes definite lengths only, low tag numbers only, and never
// reads outside the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ombrix::tagtool {

// One element: its identifier octet and its contents.
struct DerElement {
  std::uint8_t tag = 0;
  const std::uint8_t* contents = nullptr;
  std::size_t size = 0;
};

inline constexpr std::uint8_t kDerSequence = 0x30;
inline constexpr std::uint8_t kDerSet = 0x31;
inline constexpr std::uint8_t kDerObjectId = 0x06;
inline constexpr std::uint8_t kDerOctetString = 0x04;
inline constexpr std::uint8_t kDerInteger = 0x02;
inline constexpr std::uint8_t kDerNull = 0x05;
// [0] EXPLICIT, as SignedData's content and certificates use it.
inline constexpr std::uint8_t kDerContextZero = 0xA0;

// The elements of a run of bytes (a constructed element's contents) in turn.
class DerReader {
 public:
  DerReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit DerReader(const DerElement& element) : DerReader(element.contents, element.size) {}

  bool AtEnd() const { return position_ == size_; }
  // The next element; false, reading nothing further, when the bytes do not
  // hold a whole one.
  bool Next(DerElement* element);
  // The next element if it has `tag`; false otherwise.
  bool Expect(std::uint8_t tag, DerElement* element);

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// Whether the element is the object identifier whose DER contents are
// `contents` (the identifier as it is encoded, without tag and length).
bool IsObjectId(const DerElement& element, const std::uint8_t* contents, std::size_t size);

}  // namespace ombrix::tagtool
