#include "core/guid_text.h"

#include "core/numbers.h"

namespace ombrix {

namespace {

bool ReadHex(TextView text, std::size_t at, int digits, std::uint64_t* value) {
  *value = 0;
  for (int i = 0; i < digits; ++i) {
    const char16_t c = text[at + i];
    int v;
    if (c >= u'0' && c <= u'9') {
      v = c - u'0';
    } else if (c >= u'A' && c <= u'F') {
      v = c - u'A' + 10;
    } else if (c >= u'a' && c <= u'f') {
      v = c - u'a' + 10;
    } else {
      return false;
    }
    *value = (*value << 4) | static_cast<std::uint64_t>(v);
  }
  return true;
}

}  // namespace

Text GuidText(const platform::Guid& guid) {
  Text out = u"{";
  AppendHex(&out, guid.data1, 8);
  out += u'-';
  AppendHex(&out, guid.data2, 4);
  out += u'-';
  AppendHex(&out, guid.data3, 4);
  out += u'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) out += u'-';
    AppendHex(&out, guid.data4[i], 2);
  }
  out += u'}';
  return out;
}

bool ParseGuid(TextView text, platform::Guid* guid) {
  if (text.size() != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' ||
      text[14] != u'-' || text[19] != u'-' || text[24] != u'-') {
    return false;
  }
  std::uint64_t v;
  platform::Guid g;
  if (!ReadHex(text, 1, 8, &v)) return false;
  g.data1 = static_cast<std::uint32_t>(v);
  if (!ReadHex(text, 10, 4, &v)) return false;
  g.data2 = static_cast<std::uint16_t>(v);
  if (!ReadHex(text, 15, 4, &v)) return false;
  g.data3 = static_cast<std::uint16_t>(v);
  static constexpr std::size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kByteAt[i], 2, &v)) return false;
    g.data4[i] = static_cast<std::uint8_t>(v);
  }
  *guid = g;
  return true;
}

}  // namespace ombrix
