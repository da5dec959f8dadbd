#include "platform/win32/win32_shell.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

namespace {

const wchar_t* WideOrNull(const Text& text) { return text.empty() ? nullptr : Wide(text); }

}  // namespace

std::intptr_t Win32Shell::ShellExecute(WindowId owner, const Text& verb, const Text& file,
                                       const Text& parameters, const Text& directory, int show) {
  return reinterpret_cast<std::intptr_t>(
      ::ShellExecuteW(reinterpret_cast<HWND>(owner), WideOrNull(verb), WideOrNull(file),
                      WideOrNull(parameters), WideOrNull(directory), show));
}

bool Win32Shell::ShellExecuteEx(const Text& verb, const Text& file, const Text& parameters,
                                int show, std::uint32_t* last_error) {
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof(request);
  request.lpVerb = WideOrNull(verb);
  request.lpFile = WideOrNull(file);
  request.lpParameters = WideOrNull(parameters);
  request.nShow = show;
  if (::ShellExecuteExW(&request)) {
    *last_error = 0;
    return true;
  }
  *last_error = ::GetLastError();
  return false;
}

}  // namespace ombrix::platform::win32
