#include "tools/ombrix-tag/authenticode.h"

#include "tools/ombrix-tag/der_reader.h"

namespace ombrix::tagtool {
namespace {

using platform::DigestAlgorithm;

constexpr std::uint8_t kSignedDataOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
constexpr std::uint8_t kIndirectDataOid[] = {0x2B, 0x06, 0x01, 0x04, 0x01,
                                             0x82, 0x37, 0x02, 0x01, 0x04};

struct KnownAlgorithm {
  DigestAlgorithm algorithm;
  std::uint8_t oid[9];
  std::size_t oid_size;
  std::size_t digest_size;
};

constexpr KnownAlgorithm kAlgorithms[] = {
    {DigestAlgorithm::kSha1, {0x2B, 0x0E, 0x03, 0x02, 0x1A}, 5, 20},
    {DigestAlgorithm::kSha256, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}, 9, 32},
    {DigestAlgorithm::kSha384, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02}, 9, 48},
    {DigestAlgorithm::kSha512, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03}, 9, 64},
};

constexpr char kNotSignedData[] = "the signature is not a PKCS#7 SignedData";
constexpr char kNotAuthenticode[] =
    "the signature signs no Authenticode (SpcIndirectDataContent) digest";

// A content type of `oid` followed by its [0] EXPLICIT content, as both
// ContentInfo and SignedData's encapContentInfo hold it.
template <std::size_t kSize>
bool ExpectTypedContent(DerReader& reader, const std::uint8_t (&oid)[kSize], DerElement* content) {
  DerElement type;
  return reader.Expect(kDerObjectId, &type) && IsObjectId(type, oid, kSize) &&
         reader.Expect(kDerContextZero, content);
}

// SpcIndirectDataContent: SEQUENCE { data SEQUENCE, messageDigest DigestInfo }.
std::string ReadIndirectData(const std::uint8_t* blob, const DerElement& content,
                             SignedDigest* signed_digest) {
  DerReader fields(content);
  DerElement data, digest_info, algorithm_id, algorithm_oid, digest;
  if (!fields.Expect(kDerSequence, &data) || !fields.Expect(kDerSequence, &digest_info)) {
    return kNotAuthenticode;
  }
  DerReader info(digest_info);
  if (!info.Expect(kDerSequence, &algorithm_id) || !info.Expect(kDerOctetString, &digest)) {
    return kNotAuthenticode;
  }
  DerReader algorithm(algorithm_id);
  if (!algorithm.Expect(kDerObjectId, &algorithm_oid)) return kNotAuthenticode;
  for (const KnownAlgorithm& known : kAlgorithms) {
    if (!IsObjectId(algorithm_oid, known.oid, known.oid_size)) continue;
    if (digest.size != known.digest_size) return "the signed digest has the wrong length";
    signed_digest->algorithm = known.algorithm;
    signed_digest->digest.assign(digest.contents, digest.contents + digest.size);
    signed_digest->offset = static_cast<std::size_t>(digest.contents - blob);
    return "";
  }
  return "the signature's digest algorithm is none of SHA-1, SHA-256, SHA-384, SHA-512";
}

}  // namespace

std::string ReadSignedDigest(const std::uint8_t* blob, std::size_t size,
                             SignedDigest* signed_digest) {
  // ContentInfo: SEQUENCE { contentType OID, [0] EXPLICIT SignedData }.
  DerReader outer(blob, size);
  DerElement content_info, wrapped, signed_data;
  if (!outer.Expect(kDerSequence, &content_info)) return kNotSignedData;
  DerReader info(content_info);
  if (!ExpectTypedContent(info, kSignedDataOid, &wrapped)) return kNotSignedData;
  // SignedData: SEQUENCE { version, digestAlgorithms SET, encapContentInfo, ... }.
  DerReader unwrap(wrapped);
  if (!unwrap.Expect(kDerSequence, &signed_data)) return kNotSignedData;
  DerReader fields(signed_data);
  DerElement version, algorithms, encapsulated;
  if (!fields.Expect(kDerInteger, &version) || !fields.Expect(kDerSet, &algorithms) ||
      !fields.Expect(kDerSequence, &encapsulated)) {
    return kNotSignedData;
  }
  DerReader content(encapsulated);
  DerElement explicit_content, indirect;
  if (!ExpectTypedContent(content, kIndirectDataOid, &explicit_content)) return kNotAuthenticode;
  DerReader inner(explicit_content);
  if (!inner.Expect(kDerSequence, &indirect)) return kNotAuthenticode;
  return ReadIndirectData(blob, indirect, signed_digest);
}

std::string DigestRanges(const ImageSections& image, std::vector<ByteRange>* ranges) {
  ranges->clear();
  const std::uint64_t checksum_end = image.checksum_at + 4;
  const std::uint64_t entry_end = image.certificate_entry_at + 8;
  if (checksum_end > image.certificate_entry_at || entry_end > image.headers_size ||
      image.headers_size > image.table) {
    return "the headers do not hold the fields the signature leaves out";
  }
  *ranges = {
      {0, image.checksum_at}, {checksum_end, image.certificate_entry_at}, {entry_end, image.table}};
  return "";
}

}  // namespace ombrix::tagtool
