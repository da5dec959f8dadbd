#include "core/guid_text.h"

#include "core/numbers.h"

namespace ombrix {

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
  const auto hex = [&text](std::size_t at, int digits) {
    return ReadHex(text, at, digits, HexLetters::kAnyCase);
  };
  const auto data1 = hex(1, 8);
  const auto data2 = hex(10, 4);
  const auto data3 = hex(15, 4);
  if (!data1 || !data2 || !data3) return false;
  platform::Guid g;
  g.data1 = static_cast<std::uint32_t>(*data1);
  g.data2 = static_cast<std::uint16_t>(*data2);
  g.data3 = static_cast<std::uint16_t>(*data3);
  static constexpr std::size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    const auto byte = hex(kByteAt[i], 2);
    if (!byte) return false;
    g.data4[i] = static_cast<std::uint8_t>(*byte);
  }
  *guid = g;
  return true;
}

}  // namespace ombrix
