#include "output.h"

#include <cwchar>
#include <vector>

namespace uidriver {

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'\\':
        out += L"\\\\";
        break;
      case L'\r':
        out += L"\\r";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\t':
        out += L"\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void PrintLine(const std::wstring& line) {
  const std::wstring with_end = line + L"\n";
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, with_end.c_str(), static_cast<int>(with_end.size()),
                            nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  std::vector<char> bytes(static_cast<std::size_t>(size));
  ::WideCharToMultiByte(CP_UTF8, 0, with_end.c_str(), static_cast<int>(with_end.size()),
                        bytes.data(), size, nullptr, nullptr);
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(size), &written,
              nullptr);
}

std::wstring Hex(ULONG_PTR value) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"0x%lx", static_cast<unsigned long>(value));
  return buffer;
}

}  // namespace uidriver
