// The tokens of "key=value" pairs in the affiliate property text, as the
// ECMAScript pattern (\w+)=#?(\w+) run as a token iterator over groups 1 and
// 2 yields them: key, value, key, value, ... Written by hand because a regex
// engine would more than double the stub's code; \w is [A-Za-z0-9_], and
// every other code unit (non-ASCII included) ends a word.
#pragma once

#include <cstddef>

#include "platform/text.h"

namespace ombrix {

class PairTokens {
 public:
  explicit PairTokens(TextView text) : text_(text) {}

  // The next token; false after the last one.
  bool Next(TextView* token);

 private:
  TextView text_;
  std::size_t position_ = 0;
  TextView value_;
  bool value_pending_ = false;
};

}  // namespace ombrix
