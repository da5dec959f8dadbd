#include "tools/ombrix-tag/tag_read.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "affiliate/affiliate_tag.h"
#include "affiliate/pair_tokens.h"
#include "affiliate/tag_layout.h"
#include "platform/text.h"
#include "tools/ombrix-tag/signature_check.h"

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

namespace {

constexpr const char16_t* kKeys[] = {u"AFFILIATEID", u"AFFILIATEIDFLAGS", u"TB_ID"};

AffiliateTagSettings SettingsOf(const std::string& text, Text* property_text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  *property_text = PropertyTextFromTag(bytes, text.size());
  return ParseAffiliatePropertyText(*property_text);
}

bool IsKey(TextView token) {
  return std::any_of(std::begin(kKeys), std::end(kKeys),
                     [&](const char16_t* key) { return token == key; });
}

// What a required key lacks: absent, unread, or its default value.
std::string RequiredKeyProblem(const Text& property_text, TextView key, TextView value,
                               const char* default_value, bool set) {
  const std::string name = Utf8FromText(Text(key));
  if (value != TextFromAscii(default_value)) return "";
  if (set) return name + " may not be " + default_value;
  Text assignment(key);
  assignment += u'=';
  if (property_text.find(assignment) != Text::npos) {
    return name + " has no value the stub reads (letters, digits or _, after at most one .)";
  }
  return name + " is missing";
}

// The stub's reasons, in the order it finds them, as this tool says them.
std::string ReasonsFor(const Text& property_text, const AffiliateTagSettings& settings) {
  PairTokens tokens(property_text);
  std::vector<Text> keys;
  TextView key, value;
  while (tokens.Next(&key)) {
    if (!tokens.Next(&value)) return Utf8FromText(Text(key)) + " has no value";
    if (!IsKey(key)) return "unknown key " + Utf8FromText(Text(key));
    keys.emplace_back(key);
  }
  const auto was_set = [&](const char16_t* name) {
    return std::find(keys.begin(), keys.end(), Text(name)) != keys.end();
  };
  std::vector<std::string> reasons;
  for (const std::string& reason :
       {RequiredKeyProblem(property_text, kKeys[0], settings.AffiliateId, "1", was_set(kKeys[0])),
        RequiredKeyProblem(property_text, kKeys[1], settings.AffiliateIdFlags, "64",
                           was_set(kKeys[1]))}) {
    if (!reason.empty()) reasons.push_back(reason);
  }
  if (std::any_of(property_text.begin(), property_text.end(),
                  [](char16_t c) { return c < 0x20 || c == u'"'; })) {
    reasons.push_back("a quotation mark or control character");
  } else if (reasons.empty()) {
    reasons.push_back("a piece that is not KEY=VALUE of AFFILIATEID, AFFILIATEIDFLAGS or TB_ID");
  }
  std::string joined;
  for (const std::string& reason : reasons) joined += (joined.empty() ? "" : "; ") + reason;
  return joined;
}

}  // namespace

std::string StubRejection(const std::string& text) {
  Text property_text;
  const AffiliateTagSettings settings = SettingsOf(text, &property_text);
  if (settings.Rejection.empty()) return "";
  return Utf8FromText(settings.Rejection) + " (" + ReasonsFor(property_text, settings) + ")";
}

std::string AffiliateIdOf(const std::string& text) {
  Text property_text;
  return Utf8FromText(SettingsOf(text, &property_text).AffiliateId);
}

namespace {

// kNotCovered when the signature does not sign the file's bytes, or why it
// cannot be checked.
Problem SignatureProblem(ByteSource& file, const SignedLayout& layout) {
  SignatureCheck check;
  if (Problem problem = PrepareSignatureCheck(file, layout, &check); !problem.ok()) return problem;
  CoveredDigest digest(check);
  if (!digest.Available()) {
    return {Verdict::kMalformed,
            file.Name() + ": the system offers no digest of the signature's kind"};
  }
  Problem read = ReadInChunks(file, layout.table,
                              [&](std::uint64_t at, std::uint8_t* chunk, std::size_t size) {
                                digest.Add(at, chunk, size);
                                return Problem{};
                              });
  if (!read.ok()) return read;
  return digest.Matches() ? Problem{} : NotCovered(file);
}

}  // namespace

ReadResult ReadTagAsStub(ByteSource& file, CheckSignature check) {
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
  Problem signature;
  if (check == CheckSignature::kYes && layout_problem.ok()) {
    signature = SignatureProblem(file, layout);
    if (signature.verdict == Verdict::kFileError)
      return Refused(signature.verdict, signature.message);
  }
  if (!found && !layout_problem.ok()) return Refused(Verdict::kMalformed, layout_problem.message);
  if (!found && !signature.ok()) return Refused(signature.verdict, signature.message);
  if (!found) return Refused(Verdict::kNoTag, file.Name() + ": signed, without an affiliate tag");
  std::string bytes(place.length, '\0');
  if (!view.Copy(place.offset, place.length, reinterpret_cast<std::uint8_t*>(bytes.data()))) {
    return Refused(Verdict::kFileError, view.Error());
  }
  ReadResult result;
  result.found = true;
  result.layout_fault = layout_problem.ok() ? signature.message : layout_problem.message;
  result.layout_verdict = layout_problem.ok() ? signature.verdict : Verdict::kMalformed;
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
