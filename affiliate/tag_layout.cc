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

// The `length` bytes at `offset` when they lie inside the view and can be read.
bool CopyInside(const View& view, std::uint64_t offset, std::uint32_t length, std::uint8_t* out) {
  return Inside(view.Size(), offset, length) && view.Copy(offset, length, out);
}

class MemoryView : public View {
 public:
  MemoryView(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(size) {}
  std::uint32_t Size() const override { return data_ == nullptr ? 0 : size_; }
  bool Copy(std::uint64_t offset, std::uint32_t length, std::uint8_t* out) const override {
    std::memcpy(out, data_ + offset, length);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::uint32_t size_;
};

}  // namespace

bool FindCertificateEntry(const View& view, CertificateEntry* entry) {
  std::uint8_t field[4];
  if (!CopyInside(view, 0, 2, field) || field[0] != 'M' || field[1] != 'Z') return false;
  if (!CopyInside(view, kNtHeadersOffsetField, 4, field)) return false;
  const std::uint32_t nt = ReadLe32(field);
  if (!Inside(view.Size(), nt, kSecurityDirectoryOffset + 4)) return false;
  static constexpr std::uint8_t kPeSignature[4] = {'P', 'E', 0, 0};
  if (!view.Copy(nt, 4, field) || std::memcmp(field, kPeSignature, sizeof kPeSignature) != 0) {
    return false;
  }
  if (!view.Copy(std::uint64_t{nt} + kSecurityDirectoryOffset, 4, field)) return false;
  const std::uint32_t offset = ReadLe32(field);
  if (offset == 0) return false;  // not signed
  // A SEQUENCE with a two-byte long-form length; any other form is not ours.
  std::uint8_t der[4];
  if (!CopyInside(view, std::uint64_t{offset} + kCertificateHeaderSize, 4, der) || der[0] != 0x30 ||
      der[1] != 0x82) {
    return false;
  }
  entry->offset = offset;
  entry->der_length = ReadBe16(der + 2);
  entry->tag_offset = TagOffsetForBlobLength(entry->der_length);
  return true;
}

bool FindTagText(const View& view, const CertificateEntry& entry, TagPlace* place) {
  const std::uint64_t at = std::uint64_t{entry.offset} + entry.tag_offset;
  std::uint8_t header[kTagHeaderSize];
  if (!CopyInside(view, at, kTagHeaderSize, header)) return false;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return false;
  const std::uint16_t length = ReadBe16(header + 4);
  if (!Inside(view.Size(), at + kTagHeaderSize, length)) return false;
  place->offset = at + kTagHeaderSize;
  place->length = length;
  return true;
}

bool FindCertificateEntry(const std::uint8_t* view, std::uint32_t view_size,
                          CertificateEntry* entry) {
  return FindCertificateEntry(MemoryView(view, view_size), entry);
}

bool FindTagText(const std::uint8_t* view, std::uint32_t view_size, const CertificateEntry& entry,
                 TagText* text) {
  TagPlace place;
  if (!FindTagText(MemoryView(view, view_size), entry, &place)) return false;
  text->data = view + place.offset;
  text->length = place.length;
  return true;
}

}  // namespace ombrix::tag
