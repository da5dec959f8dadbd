// The affiliate pair scanner: the tokens of (\w+)=#?(\w+), leftmost first.
#include <gtest/gtest.h>

#include <vector>

#include "affiliate/pair_tokens.h"

namespace ombrix {
namespace {

std::vector<Text> TokensOf(const Text& text) {
  PairTokens scanner(text);
  std::vector<Text> tokens;
  TextView token;
  while (scanner.Next(&token)) tokens.emplace_back(token);
  return tokens;
}

// Where the pattern's greedy words, optional "#" and resumption after a match
// decide what is found; non-ASCII units end a word.
TEST(PairTokensTest, MatchesAsThePatternDoes) {
  struct Case {
    const char16_t* text;
    std::vector<Text> tokens;
  } cases[] = {
      {u"AFFILIATEID=1234 AFFILIATEIDFLAGS=#77",
       {u"AFFILIATEID", u"1234", u"AFFILIATEIDFLAGS", u"77"}},
      {u"a=b=c", {u"a", u"b"}},
      {u"a==b", {}},
      {u"a=##b", {}},
      {u"x!ab=c", {u"ab", u"c"}},
      {u"k\u00E9y=1", {u"y", u"1"}},
      {u"_=_ 9=#z", {u"_", u"_", u"9", u"z"}},
      {u"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TokensOf(c.text), c.tokens) << Utf8FromText(c.text);
}

}  // namespace
}  // namespace ombrix
