// Reading a file's tag exactly as the stub does at start: the stub's own walk
// over the file as its mapped view shows it (rounded up to whole pages, zeros
// past the end), the text up to the first zero byte, and the stub's verdict
// on it.
#pragma once

#include <string>

#include "tools/ombrix-tag/byte_store.h"
#include "tools/ombrix-tag/signed_layout.h"

namespace ombrix::tagtool {

struct ReadResult {
  Problem problem;                   // verdict kGoodTag with no message when the stub takes the tag
  bool found = false;                // the stub finds a tag; then `problem` is the tag's verdict
  std::string text;                  // the text the stub reads, when it finds a tag
  std::size_t bytes_after_zero = 0;  // of the N bytes, those behind a zero byte
  // A found tag in a file the stamp refuses (a layout it does not take, a
  // signature that does not sign the bytes): why, and the verdict.
  std::string layout_fault;
  Verdict layout_verdict = Verdict::kGoodTag;
};

enum class CheckSignature { kNo, kYes };

// A layout the stamp refuses (kMalformed) is still walked as the stub walks
// it: the stub takes a tag behind bytes appended to the table, for one.
// CheckSignature::kYes also reads the whole file for the signature's digest:
// a file whose signature does not sign its bytes is kNotCovered, its tag
// shown all the same.
ReadResult ReadTagAsStub(ByteSource& file, CheckSignature check);

// Why the stub would end at start with this tag text: its own fatal text,
// then in parentheses what is wrong in this tool's words ("AFFILIATEID may
// not be 1", "unknown key PROMO"). Empty when it takes the text.
std::string StubRejection(const std::string& text);

// The affiliate id the stub takes from the text.
std::string AffiliateIdOf(const std::string& text);

}  // namespace ombrix::tagtool
