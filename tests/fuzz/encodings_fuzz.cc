// The link encodings on any text and bytes, with the properties the web site
// relies on: escaped values are ASCII, base64 has its length and alphabet,
// UTF-8 reads back as the text with unpaired surrogates replaced.
#include "core/text_edits.h"
#include "fuzz_support.h"
#include "links/encodings.h"

namespace {

bool IsBase64Unit(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'_' || c == u'~';
}

// The text up to its first null with every unpaired surrogate as U+FFFD.
ombrix::Text WithSurrogatesMended(ombrix::TextView text) {
  ombrix::Text mended;
  for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low_follows = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (high && low_follows) {
      mended += c;
      mended += text[++i];
    } else {
      mended += (c >= 0xD800 && c <= 0xDFFF) ? u'\uFFFD' : c;
    }
  }
  return mended;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrix;
  const Text text = fuzz::TextOfBytes(data, size);

  for (char16_t c : EscapeValue(text)) {
    if (c >= 0x80) __builtin_trap();
  }

  const Text base64 = EncodeBase64(data, size);
  if (base64.size() != (size + 2) / 3 * 4) __builtin_trap();
  for (char16_t c : base64) {
    if (!IsBase64Unit(c)) __builtin_trap();
  }

  const Bytes utf8 = ToUtf8(text);
  const Text decoded = TextFromUtf8(std::string(utf8.begin(), utf8.end()));
  if (decoded != WithSurrogatesMended(text)) __builtin_trap();

  Text lowered = text;
  Lowercase(lowered);
  if (lowered.size() != text.size()) __builtin_trap();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const char16_t expected = c >= u'A' && c <= u'Z' ? c + 32 : c;
    if (lowered[i] != expected) __builtin_trap();
  }
  return 0;
}
