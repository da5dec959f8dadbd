#include "links/encodings.h"

namespace ombrix {

namespace {

bool PassesUnescaped(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         c == u'-' || c == u']' || c == u'.';
}

}  // namespace

Text EscapeValue(TextView text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  Text out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (PassesUnescaped(c)) {
      out += c;
    } else if (c >= 0x80) {
      out += u'?';
    } else {
      out += u'%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

Text EncodeBase64(const std::uint8_t* data, std::size_t size) {
  static constexpr char16_t kAlphabet[] =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  Text out;
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t left = size - i;
    const std::uint32_t group = (std::uint32_t{data[i]} << 16) |
                                (left > 1 ? std::uint32_t{data[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{data[i + 2]} : 0);
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += left > 1 ? kAlphabet[(group >> 6) & 0x3F] : u'~';
    out += left > 2 ? kAlphabet[group & 0x3F] : u'~';
  }
  return out;
}

Bytes ToUtf8(TextView text) { return Utf8BytesFromText(text.substr(0, text.find(u'\0'))); }

}  // namespace ombrix
