// Where the affiliate tag sits in a signed PE32 image: behind the PKCS#7 blob
// of the first certificate table entry, in the entry's slack. Pure functions
// over a byte view, shared by the stub's reader and the distributors' tool.
#pragma once

#include <cstdint>

namespace ombrix::tag {

inline constexpr std::uint32_t kNtHeadersOffsetField = 0x3C;  // e_lfanew
// PE32: 24 bytes of signature and file header, 96 of optional header, four
// 8-byte directory entries before the security directory.
inline constexpr std::uint32_t kSecurityDirectoryOffset = 0x98;
inline constexpr std::uint32_t kCertificateHeaderSize = 8;  // dwLength, wRevision, wCertificateType
inline constexpr std::uint8_t kMagic[4] = {0x47, 0x61, 0x63, 0x74};  // "Gact"
inline constexpr std::uint32_t kTagHeaderSize = 6;                   // magic, big-endian length
inline constexpr std::uint32_t kMaxTextLength = 0xFFFF;

// T: the end of the signature blob (12 + L) rounded up to a multiple of 8.
constexpr std::uint32_t TagOffsetForBlobLength(std::uint16_t der_length) {
  return (std::uint32_t{der_length} + 19u) & ~7u;
}

struct CertificateEntry {
  std::uint32_t offset = 0;      // file offset of the entry
  std::uint16_t der_length = 0;  // L, the SEQUENCE content length
  std::uint32_t tag_offset = 0;  // T, counted from the entry
};

// The bytes the walk reads. The stub hands it the mapped view; the
// distributors' tool hands it the file, page-rounded as a view would be, so
// both read a file the same way.
class View {
 public:
  virtual ~View() = default;
  virtual std::uint32_t Size() const = 0;
  // Copies `length` bytes at `offset`; the walk asks only for bytes inside
  // Size(). False when they cannot be had (a failed read of a file).
  virtual bool Copy(std::uint64_t offset, std::uint32_t length, std::uint8_t* out) const = 0;
};

// Walks "MZ", the NT headers at e_lfanew, "PE\0\0", the security directory's
// non-zero file offset and the entry's 0x30 0x82 L header. False when a check
// fails or any of those bytes lies outside the view.
bool FindCertificateEntry(const View& view, CertificateEntry* entry);
bool FindCertificateEntry(const std::uint8_t* view, std::uint32_t view_size,
                          CertificateEntry* entry);

// Where the N text bytes of a tag lie in the view.
struct TagPlace {
  std::uint64_t offset = 0;
  std::uint16_t length = 0;  // N
};

// The "Gact" header at entry + T and the N text bytes behind it, all inside
// the view; false otherwise.
bool FindTagText(const View& view, const CertificateEntry& entry, TagPlace* place);

struct TagText {
  const std::uint8_t* data = nullptr;  // inside the view
  std::uint16_t length = 0;            // N
};

bool FindTagText(const std::uint8_t* view, std::uint32_t view_size, const CertificateEntry& entry,
                 TagText* text);

}  // namespace ombrix::tag
