// Whether a signed file's signature still signs its bytes: the Authenticode
// digest of the file, computed as the file is read once from its start,
// against the digest inside the signature. The certificates are not judged;
// that is a verifier's business.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/digest.h"
#include "tools/ombrix-tag/authenticode.h"
#include "tools/ombrix-tag/byte_store.h"
#include "tools/ombrix-tag/signed_layout.h"

namespace ombrix::tagtool {

struct SignatureCheck {
  std::vector<ByteRange> ranges;  // what the digest covers, in file order
  SignedDigest signed_digest;
};

// Reads the signed digest from the first certificate entry and works out the
// ranges it covers. A blob that is no Authenticode signature, or headers
// without the fields the digest leaves out, are kMalformed.
Problem PrepareSignatureCheck(ByteSource& file, const SignedLayout& layout, SignatureCheck* check);

// The digest of the covered ranges, fed with the file's bytes in order.
class CoveredDigest {
 public:
  // Null digest when the system lacks the algorithm: Matches() is then false.
  explicit CoveredDigest(const SignatureCheck& check);
  void Add(std::uint64_t at, const std::uint8_t* data, std::size_t size);
  bool Available() const { return digest_ != nullptr; }
  // The digest of what was added; the object is spent afterwards.
  std::vector<std::uint8_t> Finish();
  bool Matches() { return Finish() == check_.signed_digest.digest; }

 private:
  const SignatureCheck& check_;
  std::unique_ptr<platform::Digest> digest_;
  std::size_t next_ = 0;  // the first range not wholly added yet
};

// Reads [0, end) of `file` in chunks of a fixed size, in order, handing each
// to `visit`; the buffer is the visitor's to change. Stops at the first
// error, a read's or the visitor's (a non-empty problem).
using ChunkVisitor =
    std::function<Problem(std::uint64_t at, std::uint8_t* chunk, std::size_t size)>;
Problem ReadInChunks(ByteSource& file, std::uint64_t end, const ChunkVisitor& visit);

// What the refusal of a file whose signature no longer signs it says.
Problem NotCovered(const ByteSource& file);

}  // namespace ombrix::tagtool
