// The Linux side of platform/digest.h: OpenSSL's EVP digests, which use the
// processor's SHA instructions where it has them.
#include <openssl/evp.h>

#include "platform/digest.h"

namespace ombrix::platform {
namespace {

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

class OpenSslDigest : public Digest {
 public:
  explicit OpenSslDigest(EVP_MD_CTX* context) : context_(context) {}
  void Update(const std::uint8_t* data, std::size_t size) override {
    failed_ |= EVP_DigestUpdate(context_.get(), data, size) != 1;
  }
  std::vector<std::uint8_t> Finish() override {
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned size = 0;
    if (failed_ || EVP_DigestFinal_ex(context_.get(), digest.data(), &size) != 1) return {};
    digest.resize(size);
    return digest;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, ContextFree> context_;
  bool failed_ = false;
};

const EVP_MD* MethodOf(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::kSha1:
      return EVP_sha1();
    case DigestAlgorithm::kSha256:
      return EVP_sha256();
    case DigestAlgorithm::kSha384:
      return EVP_sha384();
    case DigestAlgorithm::kSha512:
      return EVP_sha512();
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Digest> NewDigest(DigestAlgorithm algorithm) {
  const EVP_MD* method = MethodOf(algorithm);
  std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  if (method == nullptr || !context || EVP_DigestInit_ex(context.get(), method, nullptr) != 1) {
    return nullptr;
  }
  return std::make_unique<OpenSslDigest>(context.release());
}

}  // namespace ombrix::platform
