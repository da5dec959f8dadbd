// The driver's output: one line per fact, UTF-8, texts escaped so that each
// stays on its line.
#pragma once

#include <windows.h>

#include <string>

namespace uidriver {

// Backslash, CR, LF and tab become \\, \r, \n and \t.
std::wstring Escaped(const std::wstring& text);

// Writes the line and a line feed to standard output as UTF-8.
void PrintLine(const std::wstring& line);

std::wstring Hex(ULONG_PTR value);

}  // namespace uidriver
