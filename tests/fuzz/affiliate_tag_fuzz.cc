// The tag text conversion and parse on arbitrary tag bytes.
#include "affiliate/affiliate_tag.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  const Text text = PropertyTextFromTag(data, size);
  if (text.size() > size) __builtin_trap();
  const AffiliateTagSettings settings = ParseAffiliatePropertyText(text);
  // An accepted text goes whole into the base package's properties: it must
  // not be able to open a quoted value or start a line.
  if (settings.Rejection.empty()) {
    for (char16_t c : text) {
      if (c < 0x20 || c == u'"') __builtin_trap();
    }
  }
  return 0;
}
