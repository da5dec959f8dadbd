#include "tools/ombrix-tag/name_case.h"

namespace ombrix::tagtool {
namespace {

// The next code point of `utf8` at `*at`, shortest form only, no surrogates;
// false when the bytes there are not UTF-8.
bool DecodeNext(std::string_view utf8, std::size_t* at, char32_t* code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char lead = byte(*at);
  const int extra = lead < 0x80   ? 0
                    : lead < 0xC2 ? -1
                    : lead < 0xE0 ? 1
                    : lead < 0xF0 ? 2
                    : lead < 0xF5 ? 3
                                  : -1;
  if (extra < 0 || utf8.size() - *at <= static_cast<std::size_t>(extra)) return false;
  char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(*at + i);
    if ((next & 0xC0) != 0x80) return false;
    value = value << 6 | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return false;
  }
  *at += static_cast<std::size_t>(extra) + 1;
  *code = value;
  return true;
}

// Pairs where the upper case letter has the even code point, lower the odd.
bool InEvenOddPairs(char32_t c) {
  return (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
         (c >= 0x3D8 && c <= 0x3EF) || (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) ||
         (c >= 0x4D0 && c <= 0x52F);
}

// Pairs where the upper case letter has the odd code point.
bool InOddEvenPairs(char32_t c) {
  return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE);
}

char32_t SimpleUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à-þ, not ÷
  switch (c) {
    case 0xB5:
      return 0x39C;  // µ
    case 0xFF:
      return 0x178;  // ÿ
    case 0x131:
      return 'I';  // dotless ı
    case 0x17F:
      return 'S';  // long ſ
    case 0x3AC:
      return 0x386;  // ά
    case 0x3C2:
      return 0x3A3;  // final ς
    case 0x3CC:
      return 0x38C;  // ό
    case 0x3CD:
      return 0x38E;  // ύ
    case 0x3CE:
      return 0x38F;  // ώ
    case 0x4CF:
      return 0x4C0;  // ӏ
    default:
      break;
  }
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;  // έ ή ί
  if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;  // α-ω, ϊ ϋ
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // а-я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;  // ѐ-џ
  if (InEvenOddPairs(c) && c % 2 == 1) return c - 1;
  if (InOddEvenPairs(c) && c % 2 == 0) return c - 1;
  return c;
}

}  // namespace

bool UpperCaseName(std::string_view utf8, std::u32string* upper) {
  upper->clear();
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t code = 0;
    if (!DecodeNext(utf8, &at, &code)) return false;
    upper->push_back(SimpleUpper(code));
  }
  return true;
}

}  // namespace ombrix::tagtool
