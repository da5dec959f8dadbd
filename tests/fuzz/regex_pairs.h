// The key and value tokens of the affiliate property text as the ECMAScript
// pattern (\w+)=#?(\w+) yields them through std::regex: the reference the fuzz
// targets check the stub's hand-written scanner and parse against.
#pragma once

#include <cstddef>
#include <locale>
#include <regex>
#include <string>
#include <vector>

#include "platform/text.h"

namespace ombrix::fuzz {

// std::regex recurses once per matched unit; longer texts would exhaust the
// reference's stack, not find a difference.
inline constexpr std::size_t kMaxRegexUnits = 2048;

// Key, value, key, value, ... over an 8-bit copy in which every non-ASCII unit
// is 0x80: in the classic locale \w is then [A-Za-z0-9_].
inline std::vector<Text> RegexPairTokens(const Text& text) {
  std::string narrow;
  for (char16_t unit : text) narrow += static_cast<char>(unit < 0x80 ? unit : 0x80);
  static const std::regex pattern = [] {
    std::regex compiled;
    compiled.imbue(std::locale::classic());
    compiled.assign(R"((\w+)=#?(\w+))", std::regex::ECMAScript);
    return compiled;
  }();
  const int groups[] = {1, 2};
  std::vector<Text> tokens;
  for (std::sregex_token_iterator it(narrow.begin(), narrow.end(), pattern, groups), end; it != end;
       ++it) {
    tokens.push_back(TextFromAscii(it->str()));
  }
  return tokens;
}

}  // namespace ombrix::fuzz
