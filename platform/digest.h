// Message digests for the distributors' tag tool, which checks a stub's
// Authenticode digest: the system's own implementation on each side (the
// CryptoAPI of advapi32 on Windows, OpenSSL's libcrypto on Linux), so the
// tool carries no hash code of its own and links no extra DLL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ombrix::platform {

enum class DigestAlgorithm { kSha1, kSha256, kSha384, kSha512 };

class Digest {
 public:
  virtual ~Digest() = default;
  virtual void Update(const std::uint8_t* data, std::size_t size) = 0;
  // The digest of everything added; the object is spent afterwards. Empty
  // when the system failed to compute it.
  virtual std::vector<std::uint8_t> Finish() = 0;
};

// A fresh digest; null when the system offers no such algorithm.
std::unique_ptr<Digest> NewDigest(DigestAlgorithm algorithm);

}  // namespace ombrix::platform
