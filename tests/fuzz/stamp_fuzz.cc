// Stamping arbitrary files in memory through the tool's own plan and writer.
// The first byte picks the tag: below 0x80 a good tag of that many digits'
// length variety, else the next (byte & 0x7F) input bytes as raw tag text.
// The rest is the file; where it holds an Authenticode signature, the
// target signs it first (writes the right digest), so mutations reach the
// stamp and not only the digest check. Property: a refusal, or a copy that
// the stub's own reader reads back as exactly the tag, whose signature still
// signs it, that differs from the input only in the CheckSum, the security
// directory's size, the entry's length and the bytes after the signature,
// and whose CheckSum is right.
#include <algorithm>
#include <string>

#include "affiliate/tag_layout.h"
#include "tests/unit/signed_image_builder.h"
#include "tools/ombrix-tag/signature_check.h"
#include "tools/ombrix-tag/tag_read.h"
#include "tools/ombrix-tag/tag_stamp.h"

namespace {

using namespace ombrix;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

std::string TagOf(const std::uint8_t** data, std::size_t* size) {
  const std::uint8_t pick = **data;
  ++*data;
  --*size;
  if (pick < 0x80) {
    return "AFFILIATEID=" + std::string(pick % 61 + 1, '7') + "&AFFILIATEIDFLAGS=.8";
  }
  const std::size_t length = std::min<std::size_t>(pick & 0x7F, *size);
  std::string tag(reinterpret_cast<const char*>(*data), length);
  *data += length;
  *size -= length;
  return tag;
}

// Writes the digest the input's signature would have to sign.
void SignInPlace(tagtool::Image& input) {
  tagtool::MemorySource source("in.exe", input);
  tagtool::SignedLayout layout;
  tagtool::SignatureCheck check;
  if (!tagtool::CheckSignedLayout(source, &layout).ok() ||
      !tagtool::PrepareSignatureCheck(source, layout, &check).ok()) {
    return;
  }
  tagtool::CoveredDigest digest(check);
  for (const tagtool::ByteRange& range : check.ranges) {
    digest.Add(range.begin, input.data() + range.begin, range.end - range.begin);
  }
  const std::vector<std::uint8_t> value = digest.Finish();
  std::copy(
      value.begin(), value.end(),
      input.begin() + layout.table + tag::kCertificateHeaderSize + check.signed_digest.offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string tag = TagOf(&data, &size);
  tagtool::Image input(data, data + size);
  if (!tagtool::TagTextProblem(tag).empty()) return 0;
  SignInPlace(input);
  tagtool::MemorySource source("in.exe", input);
  tagtool::StampPlan plan;
  if (!tagtool::PlanStamp(source, &plan).ok()) return 0;
  tagtool::MemorySink sink("out.exe");
  // A planned stamp of a good tag cannot fail in memory.
  Require(tagtool::WriteStamped(plan, tag, source, sink).ok());
  const tagtool::Image& out = sink.Bytes();

  tagtool::MemorySource written("out.exe", out);
  const tagtool::ReadResult read = tagtool::ReadTagAsStub(written, tagtool::CheckSignature::kYes);
  Require(read.problem.ok() && read.layout_fault.empty() && read.text == tag &&
          read.bytes_after_zero == 0);
  // The stub's walk over exactly the copy's bytes finds the same text.
  tag::CertificateEntry entry;
  tag::TagText text;
  Require(tag::FindCertificateEntry(out.data(), static_cast<std::uint32_t>(out.size()), &entry) &&
          tag::FindTagText(out.data(), static_cast<std::uint32_t>(out.size()), entry, &text) &&
          std::string(reinterpret_cast<const char*>(text.data), text.length) == tag);

  const std::uint64_t nt = plan.layout.nt, table = plan.layout.table;
  const std::uint64_t patched[] = {nt + 0x58, nt + 0x9C, table};
  Require(out.size() >= plan.Kept() && plan.Kept() <= input.size());
  for (std::uint64_t i = 0; i < plan.Kept(); ++i) {
    const bool in_field = std::any_of(std::begin(patched), std::end(patched),
                                      [i](std::uint64_t at) { return i >= at && i < at + 4; });
    Require(in_field || out[i] == input[i]);
  }
  const auto entry_length = static_cast<std::uint32_t>(out.size() - table);
  Require(entry_length % 8 == 0 && test::GetLe32(out, nt + 0x9C) == entry_length &&
          test::GetLe32(out, table) == entry_length);
  Require(test::GetLe32(out, nt + 0x58) == test::WholeImageChecksum(out, nt + 0x58));
  return 0;
}
