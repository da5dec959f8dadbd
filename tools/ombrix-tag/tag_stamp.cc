#include "tools/ombrix-tag/tag_stamp.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "affiliate/affiliate_tag.h"
#include "affiliate/tag_layout.h"
#include "platform/text.h"
#include "tools/ombrix-tag/pe_checksum.h"

namespace ombrix::tagtool {
namespace {

constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::uint16_t kCertTypePkcsSignedData = 2;
constexpr std::uint32_t kOptionalHeaderAt = 24;
constexpr std::uint32_t kSizeOfOptionalHeaderAt = 20;
constexpr std::uint32_t kNumberOfRvaAndSizesAt = kOptionalHeaderAt + 92;
constexpr std::uint32_t kSecurityDirectoryIndex = 4;
// The security directory's two fields must lie inside the optional header.
constexpr std::uint32_t kMinOptionalHeaderSize = 96 + (kSecurityDirectoryIndex + 1) * 8;

std::uint16_t Le16(const Image& image, std::size_t at) {
  return static_cast<std::uint16_t>(image[at] | image[at + 1] << 8);
}

std::uint32_t Le32(const Image& image, std::size_t at) {
  return std::uint32_t{Le16(image, at)} | std::uint32_t{Le16(image, at + 2)} << 16;
}

void PutLe32(Image& image, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t RoundUpTo8(std::uint64_t value) {
  return static_cast<std::uint32_t>((value + 7) & ~7ull);
}

bool AllZero(const Image& image, std::size_t from, std::size_t to) {
  return std::all_of(image.begin() + from, image.begin() + to,
                     [](std::uint8_t b) { return b == 0; });
}

// The facts about a signed PE32 image that stamping needs, checked more
// strictly than the stub's reader does, so no copy comes out that the loader,
// the signature check or the reader would see differently.
struct SignedLayout {
  std::uint32_t nt = 0;
  std::uint32_t entry = 0;       // file offset of the single certificate entry
  std::uint32_t blob_end = 0;    // 12 + L, counted from the entry
  std::uint32_t tag_offset = 0;  // T
};

std::string CheckSignedLayout(const Image& image, SignedLayout* layout) {
  if (image.size() > std::numeric_limits<std::uint32_t>::max()) return "the file is too large";
  const auto size = static_cast<std::uint64_t>(image.size());
  if (size < 0x40 || image[0] != 'M' || image[1] != 'Z') return "not a PE file (no MZ header)";
  const std::uint32_t nt = Le32(image, tag::kNtHeadersOffsetField);
  if (std::uint64_t{nt} + kOptionalHeaderAt + 2 > size ||
      std::memcmp(&image[nt], "PE\0\0", 4) != 0) {
    return "not a PE file (no PE signature at e_lfanew)";
  }
  const std::uint16_t magic = Le16(image, nt + kOptionalHeaderAt);
  if (magic == kMagicPe32Plus) return "PE32+ (64-bit) files are not supported; the tag needs PE32";
  if (magic != kMagicPe32) return "not a PE32 image (unknown optional header magic)";
  if (std::uint64_t{nt} + tag::kSecurityDirectoryOffset + 8 > size) {
    return "malformed PE file: the headers are cut short";
  }
  if (Le16(image, nt + kSizeOfOptionalHeaderAt) < kMinOptionalHeaderSize ||
      Le32(image, nt + kNumberOfRvaAndSizesAt) <= kSecurityDirectoryIndex) {
    return "malformed PE file: the optional header has no security directory";
  }
  const std::uint32_t table = Le32(image, nt + tag::kSecurityDirectoryOffset);
  const std::uint32_t table_size = Le32(image, nt + tag::kSecurityDirectoryOffset + 4);
  if (table == 0) return "the file is not signed (no certificate table)";
  if (std::uint64_t{table} + table_size != size) {
    return "the certificate table is not the last thing in the file";
  }
  if (table % 8 != 0 || table_size < tag::kCertificateHeaderSize + 4) {
    return "malformed certificate table";
  }
  const std::uint32_t length = Le32(image, table);
  if (length < tag::kCertificateHeaderSize + 4 || length > table_size) {
    return "malformed certificate table entry (bad dwLength)";
  }
  if (RoundUpTo8(length) != table_size) {
    return "the certificate table holds more than one entry";
  }
  if (Le16(image, table + 6) != kCertTypePkcsSignedData) {
    return "the certificate entry is not a PKCS#7 signature";
  }
  tag::CertificateEntry entry;
  if (!tag::FindCertificateEntry(image.data(), static_cast<std::uint32_t>(size), &entry) ||
      entry.offset != table) {
    return "the signature does not start with a DER SEQUENCE with a two-byte length";
  }
  const std::uint32_t blob_end = tag::kCertificateHeaderSize + 4 + entry.der_length;
  if (blob_end > length) return "the signature blob is longer than its certificate entry";
  layout->nt = nt;
  layout->entry = table;
  layout->blob_end = blob_end;
  layout->tag_offset = entry.tag_offset;
  return "";
}

// The slack behind the blob may hold zero padding and at most one earlier
// tag; anything else is data of unknown purpose that stamping would destroy.
std::string CheckSlack(const Image& image, const SignedLayout& layout) {
  const std::size_t entry_end = image.size();
  const std::size_t tag_at = std::size_t{layout.entry} + layout.tag_offset;
  const std::size_t blob_end = std::size_t{layout.entry} + layout.blob_end;
  if (tag_at >= entry_end)
    return AllZero(image, blob_end, entry_end) ? "" : "unknown data after the signature";
  if (!AllZero(image, blob_end, tag_at)) return "unknown data after the signature";
  if (tag_at + tag::kTagHeaderSize <= entry_end &&
      std::memcmp(&image[tag_at], tag::kMagic, sizeof tag::kMagic) == 0) {
    const std::size_t text_end =
        tag_at + tag::kTagHeaderSize + (image[tag_at + 4] << 8 | image[tag_at + 5]);
    if (text_end <= entry_end && AllZero(image, text_end, entry_end)) return "";
    return "malformed earlier tag after the signature";
  }
  return AllZero(image, tag_at, entry_end) ? "" : "unknown data after the signature";
}

}  // namespace

std::string TagTextProblem(std::string_view tag) {
  if (tag.size() > tag::kMaxTextLength) return "the tag is longer than 65535 bytes";
  if (tag.find('\0') != std::string_view::npos) return "the tag holds a zero byte";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(tag.data());
  const Text rejection =
      ParseAffiliatePropertyText(PropertyTextFromTag(bytes, tag.size())).Rejection;
  if (!rejection.empty())
    return "the stub would reject this tag at start: " + Utf8FromText(rejection);
  return "";
}

std::string StampTag(const Image& image, std::string_view tag, Image* stamped) {
  if (std::string problem = TagTextProblem(tag); !problem.empty()) return problem;
  SignedLayout layout;
  if (std::string problem = CheckSignedLayout(image, &layout); !problem.empty()) return problem;
  if (std::string problem = CheckSlack(image, layout); !problem.empty()) return problem;

  const std::uint32_t entry_length =
      RoundUpTo8(std::uint64_t{layout.tag_offset} + tag::kTagHeaderSize + tag.size());
  if (std::uint64_t{layout.entry} + entry_length > std::numeric_limits<std::uint32_t>::max()) {
    return "the stamped file would be too large";
  }
  Image out(image.begin(), image.begin() + layout.entry + layout.blob_end);
  out.resize(std::size_t{layout.entry} + entry_length, 0);
  std::uint8_t* header = &out[std::size_t{layout.entry} + layout.tag_offset];
  std::memcpy(header, tag::kMagic, sizeof tag::kMagic);
  header[4] = static_cast<std::uint8_t>(tag.size() >> 8);
  header[5] = static_cast<std::uint8_t>(tag.size());
  std::memcpy(header + tag::kTagHeaderSize, tag.data(), tag.size());
  PutLe32(out, layout.entry, entry_length);
  PutLe32(out, std::size_t{layout.nt} + tag::kSecurityDirectoryOffset + 4, entry_length);
  PutLe32(out, std::size_t{layout.nt} + kCheckSumOffset,
          PeChecksum(out, layout.nt + kCheckSumOffset));
  *stamped = std::move(out);
  return "";
}

bool ReadTagText(const Image& image, std::string* tag) {
  if (image.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  const auto size = static_cast<std::uint32_t>(image.size());
  tag::CertificateEntry entry;
  tag::TagText text;
  if (!tag::FindCertificateEntry(image.data(), size, &entry) ||
      !tag::FindTagText(image.data(), size, entry, &text)) {
    return false;
  }
  tag->assign(reinterpret_cast<const char*>(text.data), text.length);
  return true;
}

}  // namespace ombrix::tagtool
