// Reading a file's tag exactly as the stub does at start: the stub's own walk
// over the file as its mapped view shows it (rounded up to whole pages, zeros
// past the end), the text up to the first zero byte, and the stub's verdict
// on it. Only the headers and the certificate table are read.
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
  std::string layout_fault;          // a found tag in a layout the stamp refuses: why
};

// A layout the stamp refuses (kMalformed) is still walked as the stub walks
// it: the stub takes a tag behind bytes appended to the table, for one.
ReadResult ReadTagAsStub(ByteSource& file);

// The reason the stub would end at start with this tag text, empty when it
// takes the text.
std::string StubRejection(const std::string& text);

}  // namespace ombrix::tagtool
