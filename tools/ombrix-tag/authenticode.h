// The digest an Authenticode signature signs, and the file bytes it covers:
// everything before the certificate table but the CheckSum field and the
// certificate table's directory entry, in file order: the headers, the
// sections' data in file order, and what lies between and behind them. That
// is what signing tools hash; Microsoft's description (headers, sections by
// PointerToRawData, then the rest) gives the same bytes for sections that
// follow each other, and linkers pad a section whose data ends short of the
// next one (the stub's resources do) with bytes the signers hash as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/digest.h"

namespace ombrix::tagtool {

struct SignedDigest {
  platform::DigestAlgorithm algorithm = platform::DigestAlgorithm::kSha256;
  std::vector<std::uint8_t> digest;
  std::size_t offset = 0;  // where the digest's bytes lie in the blob
};

// Reads the digest of the SpcIndirectDataContent inside a PKCS#7 SignedData
// (the signature blob, from its first SEQUENCE). Empty on success, otherwise
// why the blob is not an Authenticode signature this tool can check.
std::string ReadSignedDigest(const std::uint8_t* blob, std::size_t size,
                             SignedDigest* signed_digest);

// A run of file bytes: [begin, end).
struct ByteRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// Where the fields the digest leaves out lie in a PE image.
struct ImageSections {
  std::uint64_t checksum_at = 0;           // the CheckSum field, 4 bytes
  std::uint64_t certificate_entry_at = 0;  // the security directory entry, 8 bytes
  std::uint64_t headers_size = 0;          // SizeOfHeaders
  std::uint64_t table = 0;                 // where the certificate table begins
};

// The ranges the digest covers, in file order. Empty on success; headers
// that do not hold the two fields left out are refused.
std::string DigestRanges(const ImageSections& image, std::vector<ByteRange>* ranges);

}  // namespace ombrix::tagtool
