// Small PE32 byte images with a certificate table, for the tag reader's and
// the stamping tool's tests: just the headers the tag layout walks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/ombrix-tag/little_endian.h"

namespace ombrix::test {

using ImageBytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kNtOffset = 0x80;
inline constexpr std::uint32_t kCertificateTableOffset = 0x200;

inline void PutLe16(ImageBytes& image, std::size_t at, std::uint32_t value) {
  image[at] = static_cast<std::uint8_t>(value);
  image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutLe32(ImageBytes& image, std::size_t at, std::uint32_t value) {
  PutLe16(image, at, value & 0xFFFF);
  PutLe16(image, at + 2, value >> 16);
}

using tagtool::GetLe32;

// "MZ", e_lfanew, "PE\0\0", a PE32 optional header with 16 directories, no
// certificate table.
inline ImageBytes UnsignedImage() {
  ImageBytes image(kCertificateTableOffset, 0);
  image[0] = 'M';
  image[1] = 'Z';
  PutLe32(image, 0x3C, kNtOffset);
  image[kNtOffset] = 'P';
  image[kNtOffset + 1] = 'E';
  PutLe16(image, kNtOffset + 4, 0x14C);     // i386
  PutLe16(image, kNtOffset + 20, 0xE0);     // SizeOfOptionalHeader
  PutLe16(image, kNtOffset + 24, 0x10B);    // PE32
  PutLe32(image, kNtOffset + 24 + 92, 16);  // NumberOfRvaAndSizes
  return image;
}

struct TagContent {
  std::string text;
  // Bytes appended after the zero padding of the entry (capacity beyond the tag).
  std::uint32_t extra = 0;
};

// An unsigned image with one certificate entry appended: a DER SEQUENCE with
// two length bytes for `der_length` content bytes, then, if given, the tag
// at the 8-byte aligned end of the blob. The entry is padded to 8 bytes and
// both its dwLength and the directory's size cover it.
inline ImageBytes SignedImage(std::uint16_t der_length, const std::optional<TagContent>& tag) {
  ImageBytes image = UnsignedImage();
  const std::size_t entry = image.size();
  image.resize(entry + 12 + der_length, 0xA5);
  PutLe16(image, entry + 4, 0x200);  // WIN_CERT_REVISION_2_0
  PutLe16(image, entry + 6, 2);      // WIN_CERT_TYPE_PKCS_SIGNED_DATA
  image[entry + 8] = 0x30;
  image[entry + 9] = 0x82;
  image[entry + 10] = static_cast<std::uint8_t>(der_length >> 8);
  image[entry + 11] = static_cast<std::uint8_t>(der_length);
  auto pad_to_8 = [&] { image.resize(entry + (image.size() - entry + 7) / 8 * 8, 0); };
  pad_to_8();
  if (tag) {
    image.insert(image.end(), {'G', 'a', 'c', 't'});
    image.push_back(static_cast<std::uint8_t>(tag->text.size() >> 8));
    image.push_back(static_cast<std::uint8_t>(tag->text.size()));
    image.insert(image.end(), tag->text.begin(), tag->text.end());
    pad_to_8();
    image.resize(image.size() + tag->extra, 0);
  }
  const auto length = static_cast<std::uint32_t>(image.size() - entry);
  PutLe32(image, entry, length);
  PutLe32(image, kNtOffset + 0x98, static_cast<std::uint32_t>(entry));
  PutLe32(image, kNtOffset + 0x9C, length);
  return image;
}

// The CheckSum of a whole image, word by word as the loader sums it, the
// field at `checksum_at` counted as zero: the reference for the stamp's
// piecewise sum.
inline std::uint32_t WholeImageChecksum(const ImageBytes& image, std::size_t checksum_at) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < image.size(); i += 2) {
    if (i >= checksum_at && i < checksum_at + 4) continue;
    std::uint32_t word = image[i];
    if (i + 1 < image.size()) word |= std::uint32_t{image[i + 1]} << 8;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return sum + static_cast<std::uint32_t>(image.size());
}

}  // namespace ombrix::test
