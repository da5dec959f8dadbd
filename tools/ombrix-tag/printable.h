// Tag text for a terminal: printable ASCII as it is, every other byte as
// \xNN, so no escape sequence or control byte of a file reaches the screen;
// a backslash as \\, so a tag's own "\x41" is not taken for an escape.
#pragma once

#include <string>

namespace ombrix::tagtool {

inline std::string PrintableText(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (unsigned char c : bytes) {
    if (c == '\\') {
      shown += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      shown += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return shown;
}

}  // namespace ombrix::tagtool
