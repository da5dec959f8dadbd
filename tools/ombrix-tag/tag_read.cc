#include "tools/ombrix-tag/tag_read.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "affiliate/affiliate_tag.h"
#include "affiliate/tag_layout.h"
#include "platform/text.h"

namespace ombrix::tagtool {
namespace {

constexpr std::uint64_t kPageSize = 4096;

// The file as the stub's mapped view shows it: its size rounded up to whole
// pages, zeros past the end. Remembers the first read error.
class PageRoundedView : public tag::View {
 public:
  explicit PageRoundedView(ByteSource& file)
      : file_(file), size_((file.Size() + kPageSize - 1) / kPageSize * kPageSize) {}
  std::uint32_t Size() const override {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size_, UINT32_MAX));
  }
  bool Copy(std::uint64_t offset, std::uint32_t length, std::uint8_t* out) const override {
    std::memset(out, 0, length);
    const std::uint64_t file_size = file_.Size();
    if (offset >= file_size) return true;
    const auto present =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, file_size - offset));
    error_ = file_.ReadAt(offset, out, present);
    return error_.empty();
  }
  const std::string& Error() const { return error_; }

 private:
  ByteSource& file_;
  std::uint64_t size_;
  mutable std::string error_;
};

ReadResult Refused(Verdict verdict, std::string message) {
  ReadResult result;
  result.problem = {verdict, std::move(message)};
  return result;
}

}  // namespace

std::string StubRejection(const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return Utf8FromText(
      ParseAffiliatePropertyText(PropertyTextFromTag(bytes, text.size())).Rejection);
}

ReadResult ReadTagAsStub(ByteSource& file) {
  SignedLayout layout;
  const Problem layout_problem = CheckSignedLayout(file, &layout);
  if (!layout_problem.ok() && layout_problem.verdict != Verdict::kMalformed) {
    return Refused(layout_problem.verdict, layout_problem.message);
  }
  const PageRoundedView view(file);
  tag::CertificateEntry entry;
  tag::TagPlace place;
  const bool found =
      tag::FindCertificateEntry(view, &entry) && tag::FindTagText(view, entry, &place);
  if (!view.Error().empty()) return Refused(Verdict::kFileError, view.Error());
  if (!found && !layout_problem.ok()) return Refused(Verdict::kMalformed, layout_problem.message);
  if (!found) return Refused(Verdict::kNoTag, file.Name() + ": signed, without an affiliate tag");
  std::string bytes(place.length, '\0');
  if (!view.Copy(place.offset, place.length, reinterpret_cast<std::uint8_t*>(bytes.data()))) {
    return Refused(Verdict::kFileError, view.Error());
  }
  ReadResult result;
  result.found = true;
  result.layout_fault = layout_problem.message;
  const std::size_t zero = bytes.find('\0');
  result.text = bytes.substr(0, zero);
  if (zero != std::string::npos) result.bytes_after_zero = bytes.size() - zero - 1;
  if (const std::string rejection = StubRejection(result.text); !rejection.empty()) {
    result.problem = {Verdict::kRejectedTag,
                      file.Name() + ": the stub would reject this tag at start: " + rejection};
  }
  return result;
}

}  // namespace ombrix::tagtool
