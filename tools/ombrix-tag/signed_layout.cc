#include "tools/ombrix-tag/signed_layout.h"

#include <cstring>
#include <limits>

#include "affiliate/tag_layout.h"
#include "tools/ombrix-tag/little_endian.h"
#include "tools/ombrix-tag/pe_checksum.h"

namespace ombrix::tagtool {
namespace {

constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::uint32_t kDosHeaderSize = 0x40;
constexpr std::uint32_t kNumberOfSectionsAt = 6;
constexpr std::uint32_t kSizeOfOptionalHeaderAt = 20;
constexpr std::uint32_t kOptionalHeaderAt = 24;
constexpr std::uint32_t kSizeOfHeadersAt = kOptionalHeaderAt + 60;
constexpr std::uint32_t kNumberOfRvaAndSizesAt = kOptionalHeaderAt + 92;
constexpr std::uint32_t kSecurityDirectoryIndex = 4;
// The security directory's two fields must lie inside the optional header.
constexpr std::uint32_t kMinOptionalHeaderSize = 96 + (kSecurityDirectoryIndex + 1) * 8;
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint32_t kSizeOfRawDataAt = 16;
constexpr std::uint32_t kPointerToRawDataAt = 20;

Problem Refuse(const ByteSource& file, Verdict verdict, const std::string& why) {
  return {verdict, file.Name() + ": " + why};
}

}  // namespace

Problem CheckSignedLayout(ByteSource& file, SignedLayout* layout) {
  const std::uint64_t size = file.Size();
  if (size < kDosHeaderSize) return Refuse(file, Verdict::kNotPe, "not a PE file (no MZ header)");
  Image dos(kDosHeaderSize);
  if (std::string error = file.ReadAt(0, dos.data(), dos.size()); !error.empty()) {
    return {Verdict::kFileError, error};
  }
  if (dos[0] != 'M' || dos[1] != 'Z') {
    return Refuse(file, Verdict::kNotPe, "not a PE file (no MZ header)");
  }
  const std::uint32_t nt = GetLe32(dos, tag::kNtHeadersOffsetField);
  Image fixed(kOptionalHeaderAt + 2);
  if (std::uint64_t{nt} + fixed.size() > size) {
    return Refuse(file, Verdict::kNotPe, "not a PE file (no PE signature at e_lfanew)");
  }
  if (std::string error = file.ReadAt(nt, fixed.data(), fixed.size()); !error.empty()) {
    return {Verdict::kFileError, error};
  }
  if (std::memcmp(fixed.data(), "PE\0\0", 4) != 0) {
    return Refuse(file, Verdict::kNotPe, "not a PE file (no PE signature at e_lfanew)");
  }
  const std::uint16_t magic = GetLe16(fixed, kOptionalHeaderAt);
  if (magic == kMagicPe32Plus) {
    return Refuse(file, Verdict::kPe32Plus,
                  "a PE32+ (64-bit) file; the stub and its tag are PE32 only");
  }
  if (magic != kMagicPe32) {
    return Refuse(file, Verdict::kMalformed, "not a PE32 image (unknown optional header magic)");
  }
  if (size > std::numeric_limits<std::uint32_t>::max()) {
    return Refuse(file, Verdict::kMalformed, "malformed PE file: larger than 4 GiB");
  }
  // Aligned NT headers keep every field the stamp patches on a word of the
  // checksum; linkers always align them.
  if (nt % 8 != 0) {
    return Refuse(file, Verdict::kMalformed, "malformed PE file: the NT headers are not aligned");
  }
  const std::uint16_t optional_size = GetLe16(fixed, kSizeOfOptionalHeaderAt);
  const std::uint16_t sections = GetLe16(fixed, kNumberOfSectionsAt);
  const std::uint64_t headers_end = std::uint64_t{nt} + kOptionalHeaderAt + optional_size +
                                    std::uint64_t{sections} * kSectionHeaderSize;
  if (optional_size < kMinOptionalHeaderSize) {
    return Refuse(file, Verdict::kMalformed,
                  "malformed PE file: the optional header has no security directory");
  }
  if (headers_end > size) {
    return Refuse(file, Verdict::kMalformed, "malformed PE file: the headers are cut short");
  }
  Image headers(headers_end - nt);
  if (std::string error = file.ReadAt(nt, headers.data(), headers.size()); !error.empty()) {
    return {Verdict::kFileError, error};
  }
  if (GetLe32(headers, kNumberOfRvaAndSizesAt) <= kSecurityDirectoryIndex) {
    return Refuse(file, Verdict::kMalformed,
                  "malformed PE file: the optional header has no security directory");
  }
  const std::uint32_t table = GetLe32(headers, tag::kSecurityDirectoryOffset);
  const std::uint32_t table_size = GetLe32(headers, tag::kSecurityDirectoryOffset + 4);
  if (table == 0) return Refuse(file, Verdict::kNotSigned, "not signed (no certificate table)");
  if (std::uint64_t{table} + table_size != size) {
    return Refuse(file, Verdict::kMalformed,
                  "the certificate table is not the last thing in the file");
  }
  if (headers_end > table || kDosHeaderSize > table || GetLe32(headers, kSizeOfHeadersAt) > table) {
    return Refuse(file, Verdict::kMalformed, "the headers overlap the certificate table");
  }
  const std::size_t section_table = kOptionalHeaderAt + optional_size;
  ImageSections image;
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::size_t at = section_table + std::size_t{i} * kSectionHeaderSize;
    const std::uint32_t raw_size = GetLe32(headers, at + kSizeOfRawDataAt);
    const std::uint64_t raw_end =
        std::uint64_t{GetLe32(headers, at + kPointerToRawDataAt)} + raw_size;
    if (raw_size != 0 && raw_end > table) {
      return Refuse(file, Verdict::kMalformed,
                    "section " + std::to_string(i + 1) + "'s data overlaps the certificate table");
    }
  }
  image.checksum_at = std::uint64_t{nt} + kCheckSumOffset;
  image.certificate_entry_at = std::uint64_t{nt} + tag::kSecurityDirectoryOffset;
  image.headers_size = GetLe32(headers, kSizeOfHeadersAt);
  image.table = table;
  layout->image = image;
  layout->nt = nt;
  layout->table = table;
  layout->table_size = table_size;
  return {};
}

}  // namespace ombrix::tagtool
