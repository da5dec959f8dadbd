#include "core/text_edits.h"

namespace ombrix {

Text WithTrailingBackslash(TextView path) {
  Text out(path);
  if (out.empty() || out.back() != u'\\') out += u'\\';
  return out;
}

void Lowercase(Text& text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
}

}  // namespace ombrix
