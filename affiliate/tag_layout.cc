#include "affiliate/tag_layout.h"

#include <cstring>

namespace ombrix::tag {
namespace {

// Offsets are widened to 64 bits before adding, so offset + length cannot wrap
// around and pass the bound.
bool Inside(std::uint32_t view_size, std::uint64_t offset, std::uint64_t length) {
  return offset + length <= view_size;
}

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

std::uint16_t ReadBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

}  // namespace

bool FindCertificateEntry(const std::uint8_t* view, std::uint32_t view_size,
                          CertificateEntry* entry) {
  if (view == nullptr || !Inside(view_size, 0, kNtHeadersOffsetField + 4)) return false;
  if (view[0] != 'M' || view[1] != 'Z') return false;
  const std::uint32_t nt = ReadLe32(view + kNtHeadersOffsetField);
  if (!Inside(view_size, nt, kSecurityDirectoryOffset + 4)) return false;
  static constexpr std::uint8_t kPeSignature[4] = {'P', 'E', 0, 0};
  if (std::memcmp(view + nt, kPeSignature, sizeof kPeSignature) != 0) return false;
  const std::uint32_t offset = ReadLe32(view + nt + kSecurityDirectoryOffset);
  if (offset == 0) return false;  // not signed
  if (!Inside(view_size, offset, kCertificateHeaderSize + 4)) return false;
  const std::uint8_t* der = view + offset + kCertificateHeaderSize;
  // A SEQUENCE with a two-byte long-form length; any other form is not ours.
  if (der[0] != 0x30 || der[1] != 0x82) return false;
  entry->offset = offset;
  entry->der_length = ReadBe16(der + 2);
  entry->tag_offset = TagOffsetForBlobLength(entry->der_length);
  return true;
}

bool FindTagText(const std::uint8_t* view, std::uint32_t view_size, const CertificateEntry& entry,
                 TagText* text) {
  const std::uint64_t at = std::uint64_t{entry.offset} + entry.tag_offset;
  if (!Inside(view_size, at, kTagHeaderSize)) return false;
  const std::uint8_t* header = view + at;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return false;
  const std::uint16_t length = ReadBe16(header + 4);
  if (!Inside(view_size, at + kTagHeaderSize, length)) return false;
  text->data = header + kTagHeaderSize;
  text->length = length;
  return true;
}

}  // namespace ombrix::tag
