#include "platform/win32/win32_shell.h"

#include <windows.h>

#include <shellapi.h>
// The interface's method shares the name of the ANSI/wide switch macro.
#undef ShellExecute

namespace ombrix::win32 {

namespace {

const wchar_t* WideOrNull(const Text& text) {
  return text.empty() ? nullptr : reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace

std::intptr_t Win32Shell::ShellExecute(platform::WindowId owner, const Text& verb, const Text& file,
                                       const Text& parameters, const Text& directory, int show) {
  return reinterpret_cast<std::intptr_t>(
      ShellExecuteW(reinterpret_cast<HWND>(owner), WideOrNull(verb), WideOrNull(file),
                    WideOrNull(parameters), WideOrNull(directory), show));
}

}  // namespace ombrix::win32
