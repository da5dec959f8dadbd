#include "affiliate/pair_tokens.h"

namespace ombrix {
namespace {

bool IsWordUnit(TextView text, std::size_t at) {
  if (at >= text.size()) return false;
  const char16_t c = text[at];
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_';
}

std::size_t WordEnd(TextView text, std::size_t from) {
  while (IsWordUnit(text, from)) ++from;
  return from;
}

}  // namespace

bool PairTokens::Next(TextView* token) {
  if (value_pending_) {
    value_pending_ = false;
    *token = value_;
    return true;
  }
  // Leftmost match first. A match starting inside a word would end that word
  // at the same place as one starting at its first unit, so a word that fails
  // fails from every start within it and the search resumes after it.
  std::size_t start = position_;
  while (start < text_.size()) {
    if (!IsWordUnit(text_, start)) {
      ++start;
      continue;
    }
    const std::size_t key_end = WordEnd(text_, start);
    if (key_end < text_.size() && text_[key_end] == u'=') {
      std::size_t value_start = key_end + 1;
      // "#?" is greedy, but giving the "#" back cannot help: \w never matches it.
      if (value_start < text_.size() && text_[value_start] == u'#') ++value_start;
      if (IsWordUnit(text_, value_start)) {
        const std::size_t value_end = WordEnd(text_, value_start);
        *token = text_.substr(start, key_end - start);
        value_ = text_.substr(value_start, value_end - value_start);
        value_pending_ = true;
        position_ = value_end;
        return true;
      }
    }
    start = key_end;
  }
  position_ = text_.size();
  return false;
}

}  // namespace ombrix
