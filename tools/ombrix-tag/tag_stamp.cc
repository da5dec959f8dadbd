#include "tools/ombrix-tag/tag_stamp.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "affiliate/tag_layout.h"
#include "tools/ombrix-tag/fingerprint.h"
#include "tools/ombrix-tag/little_endian.h"
#include "tools/ombrix-tag/signature_check.h"
#include "tools/ombrix-tag/tag_read.h"

namespace ombrix::tagtool {
namespace {

constexpr std::uint16_t kCertTypePkcsSignedData = 2;
constexpr std::uint32_t kDirectorySizeAt = tag::kSecurityDirectoryOffset + 4;
// A signature blob is at most 12 + 0xFFFF bytes and a tag at most 6 + 0xFFFF,
// so a larger table holds something else.
constexpr std::uint32_t kMaxTableSize = 1 << 20;

std::uint32_t RoundUpTo8(std::uint64_t value) {
  return static_cast<std::uint32_t>((value + 7) & ~7ull);
}

bool AllZero(const Image& bytes, std::size_t from, std::size_t to) {
  return std::all_of(bytes.data() + from, bytes.data() + to, [](std::uint8_t b) { return b == 0; });
}

// The three fields a stamp changes, by file offset.
struct PatchedFields {
  std::uint64_t at[3];
};

PatchedFields FieldsOf(const SignedLayout& layout) {
  return {{std::uint64_t{layout.nt} + kCheckSumOffset, std::uint64_t{layout.nt} + kDirectorySizeAt,
           layout.table}};
}

// The fields' bytes inside the chunk at `at` as zeros, for the sum.
void ZeroFields(const PatchedFields& fields, std::uint64_t at, std::uint8_t* chunk,
                std::size_t size) {
  for (std::uint64_t field : fields.at) {
    for (std::uint64_t i = std::max(field, at); i < std::min(field + 4, at + size); ++i) {
      chunk[i - at] = 0;
    }
  }
}

// The slack behind the blob may hold zero padding and at most one earlier
// tag, text as a tag writer leaves it; anything else is data of unknown
// purpose that stamping would destroy.
std::string CheckSlack(const Image& entry, std::uint32_t blob_end, std::uint32_t tag_offset) {
  const std::size_t end = entry.size();
  if (tag_offset >= end)
    return AllZero(entry, blob_end, end) ? "" : "unknown data after the signature";
  if (!AllZero(entry, blob_end, tag_offset)) return "unknown data after the signature";
  if (tag_offset + tag::kTagHeaderSize > end ||
      std::memcmp(&entry[tag_offset], tag::kMagic, sizeof tag::kMagic) != 0) {
    return AllZero(entry, tag_offset, end) ? "" : "unknown data after the signature";
  }
  const std::size_t text_at = tag_offset + tag::kTagHeaderSize;
  // A length that runs past the end of the file is what the stub reads from
  // the zero-filled rest of the page; the text present is replaced anyway.
  const std::size_t text_end =
      std::min(end, text_at + (entry[tag_offset + 4] << 8 | entry[tag_offset + 5]));
  const bool text_like = std::none_of(entry.data() + text_at, entry.data() + text_end,
                                      [](std::uint8_t b) { return b < 0x20 || b == 0x7F; });
  if (text_like && AllZero(entry, text_end, end)) return "";
  return "malformed earlier tag after the signature";
}

std::string CheckEntry(const Image& entry, StampPlan* plan) {
  const std::uint32_t length = GetLe32(entry, 0);
  if (length < tag::kCertificateHeaderSize + 4 || length > entry.size()) {
    return "malformed certificate table entry (bad dwLength)";
  }
  if (RoundUpTo8(length) != entry.size()) return "the certificate table holds more than one entry";
  if (GetLe16(entry, 6) != kCertTypePkcsSignedData) {
    return "the certificate entry is not a PKCS#7 signature";
  }
  if (entry[8] != 0x30 || entry[9] != 0x82) {
    return "the signature does not start with a DER SEQUENCE with a two-byte length";
  }
  const auto der_length = static_cast<std::uint16_t>(entry[10] << 8 | entry[11]);
  const std::uint32_t blob_end = tag::kCertificateHeaderSize + 4 + der_length;
  if (blob_end > length) return "the signature blob is longer than its certificate entry";
  plan->blob_end = blob_end;
  plan->tag_offset = tag::TagOffsetForBlobLength(der_length);
  return CheckSlack(entry, blob_end, plan->tag_offset);
}

// Reads back `expected.size()` bytes at `at` and compares.
std::string CheckWritten(ByteSink& output, std::uint64_t at, const Image& expected) {
  Image found(expected.size());
  if (std::string error = output.ReadAt(at, found.data(), found.size()); !error.empty()) {
    return error;
  }
  return found == expected ? "" : output.Name() + ": the copy does not read back as written";
}

}  // namespace

std::string TagTextProblem(std::string_view tag) {
  if (tag.size() > tag::kMaxTextLength) return "the tag is longer than 65535 bytes";
  if (tag.find('\0') != std::string_view::npos) return "the tag holds a zero byte";
  if (const std::string rejection = StubRejection(std::string(tag)); !rejection.empty()) {
    return "the stub would reject this tag at start: " + rejection;
  }
  return "";
}

Problem PlanStamp(ByteSource& input, StampPlan* plan) {
  *plan = StampPlan();
  if (Problem problem = CheckSignedLayout(input, &plan->layout); !problem.ok()) return problem;
  const SignedLayout& layout = plan->layout;
  const auto malformed = [&](const std::string& why) {
    return Problem{Verdict::kMalformed, input.Name() + ": " + why};
  };
  if (layout.table % 8 != 0 || layout.table_size < tag::kCertificateHeaderSize + 4) {
    return malformed("malformed certificate table");
  }
  if (layout.table_size > kMaxTableSize) {
    return malformed("the certificate table is larger than a signature and a tag can be");
  }
  Image entry(layout.table_size);
  if (std::string error = input.ReadAt(layout.table, entry.data(), entry.size()); !error.empty()) {
    return {Verdict::kFileError, error};
  }
  if (std::string problem = CheckEntry(entry, plan); !problem.empty()) return malformed(problem);
  SignatureCheck check;
  if (Problem problem = PrepareSignatureCheck(input, layout, &check); !problem.ok()) return problem;
  CoveredDigest digest(check);
  if (!digest.Available()) return malformed("the system offers no digest of the signature's kind");
  plan->fingerprint_key = NewFingerprintKey();
  Fingerprint fingerprint(plan->fingerprint_key);
  const PatchedFields fields = FieldsOf(layout);
  Problem read = ReadInChunks(input, plan->Kept(),
                              [&](std::uint64_t at, std::uint8_t* chunk, std::size_t size) {
                                digest.Add(at, chunk, size);
                                fingerprint.Add(chunk, size);
                                ZeroFields(fields, at, chunk, size);
                                plan->kept_sum.Add(at, chunk, size);
                                return Problem{};
                              });
  if (!read.ok()) return read;
  if (!digest.Matches()) return NotCovered(input);
  plan->kept_fingerprint = fingerprint.Value();
  return {};
}

Problem WriteStamped(const StampPlan& plan, std::string_view tag, ByteSource& input,
                     ByteSink& output) {
  const SignedLayout& layout = plan.layout;
  const std::uint32_t entry_length =
      RoundUpTo8(std::uint64_t{plan.tag_offset} + tag::kTagHeaderSize + tag.size());
  const std::uint64_t total = std::uint64_t{layout.table} + entry_length;
  const auto failed = [](std::string message) {
    return Problem{Verdict::kFileError, std::move(message)};
  };
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    return failed(output.Name() + ": the stamped file would be larger than 4 GiB");
  }
  // The tail: zeros up to T, "Gact", N, the text, zeros up to 8 bytes.
  Image tail(entry_length - plan.blob_end, 0);
  std::uint8_t* header = &tail[plan.tag_offset - plan.blob_end];
  std::memcpy(header, tag::kMagic, sizeof tag::kMagic);
  header[4] = static_cast<std::uint8_t>(tag.size() >> 8);
  header[5] = static_cast<std::uint8_t>(tag.size());
  std::memcpy(header + tag::kTagHeaderSize, tag.data(), tag.size());

  Image length_field(4);
  PutLe32(length_field.data(), entry_length);
  // The kept bytes, fingerprinted as read and written. Once they prove to
  // be the planned ones, their sum is the plan's; the patched fields' new
  // values and the tail are added to it.
  const PatchedFields fields = FieldsOf(layout);
  PeChecksum sum = plan.kept_sum;
  Fingerprint fingerprint(plan.fingerprint_key);
  Problem copied = ReadInChunks(
      input, plan.Kept(), [&](std::uint64_t at, std::uint8_t* chunk, std::size_t size) {
        fingerprint.Add(chunk, size);
        return Problem{Verdict::kFileError, output.WriteAt(at, chunk, size)};
      });
  if (!copied.ok()) return copied;
  if (fingerprint.Value() != plan.kept_fingerprint) {
    return {Verdict::kInputChanged, input.Name() +
                                        ": changed while the copy was written; the copy is "
                                        "not kept"};
  }
  sum.Add(fields.at[1], length_field.data(), 4);
  sum.Add(fields.at[2], length_field.data(), 4);
  sum.Add(plan.Kept(), tail.data(), tail.size());
  Image checksum_field(4);
  PutLe32(checksum_field.data(), sum.Finish(total));

  const std::pair<std::uint64_t, const Image*> writes[] = {
      {fields.at[0], &checksum_field},
      {fields.at[1], &length_field},
      {fields.at[2], &length_field},
      {plan.Kept(), &tail},
  };
  for (const auto& [at, bytes] : writes) {
    if (std::string error = output.WriteAt(at, bytes->data(), bytes->size()); !error.empty()) {
      return failed(error);
    }
  }
  if (output.Size() != total) {
    return failed(output.Name() + ": the copy does not read back as written");
  }
  for (const auto& [at, bytes] : writes) {
    if (std::string error = CheckWritten(output, at, *bytes); !error.empty()) return failed(error);
  }
  const ReadResult read = ReadTagAsStub(output, CheckSignature::kNo);
  if (!read.problem.ok()) return failed(read.problem.message);
  if (read.text != tag) return failed(output.Name() + ": the copy does not read back with its tag");
  return {};
}

}  // namespace ombrix::tagtool
