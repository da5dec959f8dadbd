// The shape of a signed PE32 file that the tool will read or stamp: headers,
// section table and section data wholly before the certificate table, and
// the table the file's last bytes. Only the headers are read.
#pragma once

#include <cstdint>
#include <string>

#include "tools/ombrix-tag/authenticode.h"
#include "tools/ombrix-tag/byte_store.h"

namespace ombrix::tagtool {

// What a file or a run is, as `read` and `write` tell them apart; the exit
// code is the value.
enum class Verdict {
  kGoodTag = 0,
  kFileError = 1,
  kUsage = 2,
  kNotPe = 3,
  kPe32Plus = 4,
  kNotSigned = 5,
  kMalformed = 6,
  kNoTag = 7,
  kRejectedTag = 8,
  // The signature does not sign the file's bytes: changed since signing.
  kNotCovered = 9,
  kBadList = 10,
  // The input changed while copies were written.
  kInputChanged = 11,
  // A copy's name is taken: an existing file, or another copy of the batch.
  kNameTaken = 12,
};

struct Problem {
  Verdict verdict = Verdict::kGoodTag;
  std::string message;  // the whole line, naming the file
  bool ok() const { return message.empty(); }
};

struct SignedLayout {
  std::uint32_t nt = 0;          // file offset of "PE\0\0"
  std::uint32_t table = 0;       // file offset of the certificate table
  std::uint32_t table_size = 0;  // to the end of the file
  ImageSections image;           // what the signature's digest covers
};

// Checks the file's headers against its certificate table. Every header the
// stamp patches lies before the table then.
Problem CheckSignedLayout(ByteSource& file, SignedLayout* layout);

}  // namespace ombrix::tagtool
