#include "tests/wine/programs/probe-support/probe_result.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/win32/wide_text.h"

namespace ombrix::probe {

bool WriteResult(const Text& file, const Text& result) {
  const std::string utf8 = Utf8FromText(result);
  FILE* out = ::_wfopen(platform::win32::Wide(file), L"wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
  return std::fclose(out) == 0 && written;
}

Text Hex(std::uint32_t value) {
  wchar_t digits[16];
  std::swprintf(digits, 16, L"%08X", static_cast<unsigned>(value));
  return platform::win32::TextOf(digits);
}

}  // namespace ombrix::probe
