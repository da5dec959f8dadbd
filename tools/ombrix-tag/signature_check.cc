#include "tools/ombrix-tag/signature_check.h"

#include <algorithm>

#include "affiliate/tag_layout.h"

namespace ombrix::tagtool {
namespace {

// Large enough that a read costs little beside the bytes it moves, small
// enough to stay in the processor's cache between the read, the sums and the
// write: reading and writing 100 copies of 64 MiB through 128 KiB takes
// half the time it does through 1 MiB.
constexpr std::size_t kChunk = 128 << 10;

Problem Malformed(const ByteSource& file, const std::string& why) {
  return {Verdict::kMalformed, file.Name() + ": " + why};
}

}  // namespace

Problem PrepareSignatureCheck(ByteSource& file, const SignedLayout& layout, SignatureCheck* check) {
  constexpr std::uint32_t kBlobAt = tag::kCertificateHeaderSize;
  if (layout.table_size < kBlobAt + 4) return Malformed(file, "malformed certificate table");
  Image head(4);
  if (std::string error = file.ReadAt(layout.table + kBlobAt, head.data(), head.size());
      !error.empty()) {
    return {Verdict::kFileError, error};
  }
  if (head[0] != 0x30 || head[1] != 0x82) {
    return Malformed(file,
                     "the signature does not start with a DER SEQUENCE with a two-byte length");
  }
  const std::uint32_t blob_size = 4 + (head[2] << 8 | head[3]);
  if (kBlobAt + blob_size > layout.table_size) {
    return Malformed(file, "the signature blob is longer than its certificate entry");
  }
  Image blob(blob_size);
  if (std::string error = file.ReadAt(layout.table + kBlobAt, blob.data(), blob.size());
      !error.empty()) {
    return {Verdict::kFileError, error};
  }
  if (std::string why = ReadSignedDigest(blob.data(), blob.size(), &check->signed_digest);
      !why.empty()) {
    return Malformed(file, why);
  }
  if (std::string why = DigestRanges(layout.image, &check->ranges); !why.empty()) {
    return Malformed(file, why);
  }
  return {};
}

CoveredDigest::CoveredDigest(const SignatureCheck& check)
    : check_(check), digest_(platform::NewDigest(check.signed_digest.algorithm)) {}

void CoveredDigest::Add(std::uint64_t at, const std::uint8_t* data, std::size_t size) {
  if (!digest_) return;
  const std::uint64_t end = at + size;
  for (; next_ < check_.ranges.size(); ++next_) {
    const ByteRange& range = check_.ranges[next_];
    if (range.begin >= end) return;
    const std::uint64_t from = std::max(range.begin, at), to = std::min(range.end, end);
    if (to > from) digest_->Update(data + (from - at), static_cast<std::size_t>(to - from));
    if (range.end > end) return;  // the range goes on in the next piece
  }
}

std::vector<std::uint8_t> CoveredDigest::Finish() {
  return digest_ ? digest_->Finish() : std::vector<std::uint8_t>();
}

Problem ReadInChunks(ByteSource& file, std::uint64_t end, const ChunkVisitor& visit) {
  Image chunk(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end)));
  for (std::uint64_t at = 0; at < end; at += chunk.size()) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - at));
    if (std::string error = file.ReadAt(at, chunk.data(), size); !error.empty()) {
      return {Verdict::kFileError, error};
    }
    if (Problem problem = visit(at, chunk.data(), size); !problem.ok()) return problem;
  }
  return {};
}

Problem NotCovered(const ByteSource& file) {
  return {Verdict::kNotCovered,
          file.Name() +
              ": the signature does not sign this file's bytes (changed since it was "
              "signed); sign it again"};
}

}  // namespace ombrix::tagtool
