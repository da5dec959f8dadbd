// Differential check of the hand-written pair scanner against the ECMAScript
// regex it stands for: the same tokens, in the same order, on any text.
// The first byte picks the input's form: tag bytes as the stub converts them,
// or raw UTF-16 units (any value, surrogates included).
#include <vector>

#include "affiliate/affiliate_tag.h"
#include "affiliate/pair_tokens.h"
#include "fuzz_support.h"
#include "regex_pairs.h"

namespace {

std::vector<ombrix::Text> ScannerTokens(const ombrix::Text& text) {
  ombrix::PairTokens scanner(text);
  std::vector<ombrix::Text> tokens;
  ombrix::TextView token;
  while (scanner.Next(&token)) tokens.emplace_back(token);
  return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  if (size == 0) return 0;
  const Text text =
      data[0] & 1 ? fuzz::TextOfBytes(data + 1, size - 1) : PropertyTextFromTag(data + 1, size - 1);
  if (text.size() > fuzz::kMaxRegexUnits) return 0;
  if (fuzz::RegexPairTokens(text) != ScannerTokens(text)) __builtin_trap();
  return 0;
}
