// Differential check of the hand-written pair scanner against the ECMAScript
// regex it stands for: the same tokens, in the same order, on any text.
// The first byte picks the input's form: tag bytes as the stub converts them,
// or raw UTF-16 units (any value, surrogates included).
#include <locale>
#include <regex>
#include <string>
#include <vector>

#include "affiliate/affiliate_tag.h"
#include "affiliate/pair_tokens.h"
#include "fuzz_support.h"

namespace {

// std::regex recurses once per matched unit; longer inputs would exhaust the
// reference's stack, not find a difference.
constexpr std::size_t kMaxUnits = 2048;

// The tokens as std::regex gives them over an 8-bit copy in which every
// non-ASCII unit is 0x80: in the classic locale \w is then [A-Za-z0-9_].
std::vector<ombrix::Text> RegexTokens(const ombrix::Text& text) {
  std::string narrow;
  for (char16_t unit : text) narrow += static_cast<char>(unit < 0x80 ? unit : 0x80);
  std::regex pattern;
  pattern.imbue(std::locale::classic());
  pattern.assign(R"((\w+)=#?(\w+))", std::regex::ECMAScript);
  const int groups[] = {1, 2};
  std::vector<ombrix::Text> tokens;
  for (std::sregex_token_iterator it(narrow.begin(), narrow.end(), pattern, groups), end; it != end;
       ++it) {
    tokens.push_back(ombrix::TextFromAscii(it->str()));
  }
  return tokens;
}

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
  if (text.size() > kMaxUnits) return 0;
  if (RegexTokens(text) != ScannerTokens(text)) __builtin_trap();
  return 0;
}
