// Text <-> the wide strings of the Windows API. On Windows wchar_t and
// char16_t are both UTF-16 code units, so the conversion is a view change.
#pragma once

#include <cstddef>
#include <cwchar>

#include "platform/text.h"

namespace ombrix::platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t must be UTF-16 on Windows");

inline const wchar_t* Wide(const Text& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The text's own storage as a writable wide buffer, for calls that fill it.
inline wchar_t* WideBuffer(Text& text) { return reinterpret_cast<wchar_t*>(text.data()); }

inline Text TextOf(const wchar_t* chars, std::size_t length) {
  return Text(reinterpret_cast<const char16_t*>(chars), length);
}

inline Text TextOf(const wchar_t* chars) { return TextOf(chars, std::wcslen(chars)); }

// Cuts a buffer filled by a Windows call back to its null-terminated content.
inline void TrimAtNull(Text* text) {
  const auto end = text->find(u'\0');
  if (end != Text::npos) text->resize(end);
}

}  // namespace ombrix::platform::win32
