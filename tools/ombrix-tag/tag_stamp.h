// Stamping an affiliate tag into a signed PE32 file: the input is checked,
// its signature's digest among it, in one read (PlanStamp); then any number
// of copies take each their tag (WriteStamped). The bytes up to the end of
// the signature blob are copied unchanged but for three header fields; the
// tag and its padding follow.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/ombrix-tag/byte_store.h"
#include "tools/ombrix-tag/fingerprint.h"
#include "tools/ombrix-tag/pe_checksum.h"
#include "tools/ombrix-tag/signed_layout.h"

namespace ombrix::tagtool {

// Empty when the stub would accept the tag text at start; otherwise why not.
std::string TagTextProblem(std::string_view tag);

struct StampPlan {
  SignedLayout layout;
  std::uint32_t blob_end = 0;    // 12 + L, counted from the entry
  std::uint32_t tag_offset = 0;  // T, counted from the entry
  // Of the input's bytes up to the end of the blob, read as their digest was
  // checked: their fingerprint, which every copy's bytes must give again,
  // and their CheckSum sum with the patched fields as zeros, which is then
  // the copy's too.
  FingerprintKey fingerprint_key = {};
  std::uint64_t kept_fingerprint = 0;
  PeChecksum kept_sum;
  std::uint64_t Kept() const { return std::uint64_t{layout.table} + blob_end; }
};

// Checks the input for stamping: the layout, a single PKCS#7 entry whose
// slack holds only zeros and at most one earlier tag, and a signature that
// still signs the input's bytes (kNotCovered otherwise). Reads the whole
// input once; writes nothing.
Problem PlanStamp(ByteSource& input, StampPlan* plan);

// Writes the stamped copy into the empty `output`, reading the input once
// more: the fingerprint of the bytes as they are copied must be the plan's
// (kInputChanged otherwise). Then reads back what it patched and reads the
// tag as the stub would. `tag` must be free of TagTextProblem.
Problem WriteStamped(const StampPlan& plan, std::string_view tag, ByteSource& input,
                     ByteSink& output);

}  // namespace ombrix::tagtool
