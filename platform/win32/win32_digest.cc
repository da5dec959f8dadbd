// The Windows side of platform/digest.h: the CryptoAPI of advapi32, which
// every Windows since XP SP3 has and the stub already imports, with the RSA
// and AES provider, the one that holds SHA-2.
#include "platform/digest.h"

#include <memory>
#include <utility>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform {
namespace {

// The SHA-2 identifiers, which the headers declare only for XP SP3 and
// later, above the XP SP2 level the project builds for; the provider
// answers for them where it has them (NTE_BAD_ALGID where not).
constexpr ALG_ID kSha256 = ALG_CLASS_HASH | ALG_TYPE_ANY | 12;
constexpr ALG_ID kSha384 = ALG_CLASS_HASH | ALG_TYPE_ANY | 13;
constexpr ALG_ID kSha512 = ALG_CLASS_HASH | ALG_TYPE_ANY | 14;

using win32::ScopedCryptHash;
using win32::ScopedCryptProvider;

ALG_ID AlgorithmId(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::kSha1:
      return CALG_SHA1;
    case DigestAlgorithm::kSha256:
      return kSha256;
    case DigestAlgorithm::kSha384:
      return kSha384;
    case DigestAlgorithm::kSha512:
      return kSha512;
  }
  return 0;
}

class CryptoApiDigest : public Digest {
 public:
  CryptoApiDigest(ScopedCryptProvider provider, ScopedCryptHash hash)
      : provider_(std::move(provider)), hash_(std::move(hash)) {}
  void Update(const std::uint8_t* data, std::size_t size) override {
    // CryptHashData takes a 32-bit length.
    constexpr std::size_t kMaxPiece = 1u << 30;
    while (size > 0 && !failed_) {
      const std::size_t piece = size < kMaxPiece ? size : kMaxPiece;
      failed_ = !::CryptHashData(hash_.get(), data, static_cast<DWORD>(piece), 0);
      data += piece;
      size -= piece;
    }
  }
  std::vector<std::uint8_t> Finish() override {
    DWORD size = 0;
    DWORD field = sizeof size;
    if (failed_ ||
        !::CryptGetHashParam(hash_.get(), HP_HASHSIZE, reinterpret_cast<BYTE*>(&size), &field, 0)) {
      return {};
    }
    std::vector<std::uint8_t> digest(size);
    if (!::CryptGetHashParam(hash_.get(), HP_HASHVAL, digest.data(), &size, 0)) return {};
    digest.resize(size);
    return digest;
  }

 private:
  ScopedCryptProvider provider_;  // outlives the hash, which it made
  ScopedCryptHash hash_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Digest> NewDigest(DigestAlgorithm algorithm) {
  HCRYPTPROV provider_handle = 0;
  if (!::CryptAcquireContextW(&provider_handle, nullptr, nullptr, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    return nullptr;
  }
  ScopedCryptProvider provider(provider_handle);
  HCRYPTHASH hash_handle = 0;
  if (!::CryptCreateHash(provider.get(), AlgorithmId(algorithm), 0, 0, &hash_handle)) {
    return nullptr;
  }
  ScopedCryptHash hash(hash_handle);
  return std::make_unique<CryptoApiDigest>(std::move(provider), std::move(hash));
}

}  // namespace ombrix::platform
