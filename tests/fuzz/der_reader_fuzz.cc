// The tag tool's DER reader and its walk to the signed digest, on arbitrary
// bytes. Property: every element read lies inside the bytes given, the
// elements of a run follow each other without gap or overlap, and a digest
// found lies inside the blob, of its algorithm's length, equal to the bytes
// at its offset. AddressSanitizer catches any read outside.
#include <cstring>
#include <vector>

#include "tools/ombrix-tag/authenticode.h"
#include "tools/ombrix-tag/der_reader.h"

namespace {

using namespace ombrix::tagtool;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// Reads every element, and those inside constructed ones, to a depth.
void Walk(const std::uint8_t* data, std::size_t size, int depth) {
  DerReader reader(data, size);
  const std::uint8_t* expected = data;
  DerElement element;
  while (!reader.AtEnd() && reader.Next(&element)) {
    Require(element.contents >= data && element.contents + element.size <= data + size);
    Require(element.contents > expected && element.contents - expected <= 6);
    expected = element.contents + element.size;
    if ((element.tag & 0x20) != 0 && depth < 8) Walk(element.contents, element.size, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of its exact size, so a read past the end is one past the heap block.
  const std::vector<std::uint8_t> bytes(data, data + size);
  Walk(bytes.data(), bytes.size(), 0);
  SignedDigest found;
  if (ReadSignedDigest(bytes.data(), bytes.size(), &found).empty()) {
    const std::size_t length = found.digest.size();
    Require(length == 20 || length == 32 || length == 48 || length == 64);
    Require(found.offset + length <= bytes.size());
    Require(std::memcmp(bytes.data() + found.offset, found.digest.data(), length) == 0);
  }
  return 0;
}
