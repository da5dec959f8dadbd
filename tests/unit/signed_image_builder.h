// Small PE32 byte images with a certificate table, for the tag reader's and
// the stamping tool's tests: just the headers the tag layout walks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/digest.h"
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
  PutLe16(image, kNtOffset + 4, 0x14C);                          // i386
  PutLe16(image, kNtOffset + 20, 0xE0);                          // SizeOfOptionalHeader
  PutLe16(image, kNtOffset + 24, 0x10B);                         // PE32
  PutLe32(image, kNtOffset + 24 + 60, kCertificateTableOffset);  // SizeOfHeaders
  PutLe32(image, kNtOffset + 24 + 92, 16);                       // NumberOfRvaAndSizes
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

// A DER element with a two-byte length. Sized once: GCC 12's optimiser
// reports a growing insert after a four-byte header as out of bounds.
inline ImageBytes Tlv(std::uint8_t tag, std::initializer_list<ImageBytes> parts) {
  ImageBytes contents;
  for (const ImageBytes& part : parts) contents.insert(contents.end(), part.begin(), part.end());
  ImageBytes element(4 + contents.size());
  element[0] = tag;
  element[1] = 0x82;
  element[2] = static_cast<std::uint8_t>(contents.size() >> 8);
  element[3] = static_cast<std::uint8_t>(contents.size());
  std::copy(contents.begin(), contents.end(), element.begin() + 4);
  return element;
}

// A PKCS#7 SignedData of `size` bytes signing a SHA-256 Authenticode digest
// (zeros until Resign) of `digest_size` bytes, as a signer lays it out up to
// the digest; filler where the certificates and the signer's signature would be.
inline ImageBytes AuthenticodeBlob(std::size_t size, std::size_t digest_size = 32) {
  const ImageBytes sha256 = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
  const ImageBytes indirect_data = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x04};
  const ImageBytes signed_data = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
  const std::vector<ImageBytes> head = {
      Tlv(0x02, {ImageBytes{1}}), Tlv(0x31, {}),
      Tlv(0x30, {Tlv(0x06, {indirect_data}),
                 Tlv(0xA0, {Tlv(0x30, {Tlv(0x30, {}),
                                       Tlv(0x30, {Tlv(0x30, {Tlv(0x06, {sha256}), Tlv(0x05, {})}),
                                                  Tlv(0x04, {ImageBytes(digest_size, 0)})})})})})};
  ImageBytes joined;
  for (const ImageBytes& part : head) joined.insert(joined.end(), part.begin(), part.end());
  // Outer SEQUENCE, the type, [0], SignedData's SEQUENCE, the filler's header.
  const std::size_t fixed = 4 + 4 + signed_data.size() + 4 + 4 + joined.size() + 4;
  return Tlv(0x30, {Tlv(0x06, {signed_data}),
                    Tlv(0xA0, {Tlv(0x30, {joined, Tlv(0x04, {ImageBytes(size - fixed, 0xA5)})})})});
}

// The blob's size above: L = 125, so the tag sits at T = 144.
inline constexpr std::uint16_t kAuthenticodeDerLength = 125;
inline constexpr std::size_t kAuthenticodeTagAt = 144;
// Where its digest's 32 bytes begin, counted from the blob.
inline constexpr std::size_t kDigestInBlob =
    4 + 13 + 4 + 4 + 5 + 4 + 4 + 14 + 4 + 4 + 4 + 4 + 4 + 13 + 4 + 4;

// Writes the SHA-256 of everything before the table but the CheckSum and the
// security directory entry (the whole run, as signing tools hash a file
// without gaps) into the image's AuthenticodeBlob.
inline void Resign(ImageBytes& image) {
  const std::size_t nt = GetLe32(image, 0x3C);
  const std::size_t table = GetLe32(image, nt + 0x98);
  auto digest = platform::NewDigest(platform::DigestAlgorithm::kSha256);
  digest->Update(image.data(), nt + 0x58);
  digest->Update(image.data() + nt + 0x5C, 0x98 - 0x5C);
  digest->Update(image.data() + nt + 0xA0, table - nt - 0xA0);
  const std::vector<std::uint8_t> value = digest->Finish();
  std::copy(value.begin(), value.end(), image.begin() + table + 8 + kDigestInBlob);
}

inline ImageBytes Resigned(ImageBytes image) {
  Resign(image);
  return image;
}

// A signed image whose signature signs its bytes, with the tag if given; its
// blob's SEQUENCE holds `der_length` bytes (the fields and some filler). A
// digest of another length than SHA-256's signs nothing and is left zero.
inline ImageBytes AuthenticodeImage(const std::optional<TagContent>& tag,
                                    std::uint16_t der_length = kAuthenticodeDerLength,
                                    std::size_t digest_size = 32) {
  ImageBytes image = SignedImage(der_length, tag);
  const ImageBytes blob = AuthenticodeBlob(4 + der_length, digest_size);
  std::copy(blob.begin(), blob.end(), image.begin() + kCertificateTableOffset + 8);
  if (digest_size == 32) Resign(image);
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
