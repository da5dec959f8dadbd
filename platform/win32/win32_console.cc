#include "platform/win32/win32_console.h"

#include <cstdio>

#include "platform/win32/later_exports.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

// Before XP there is no attaching: the run goes on without a console, as it
// does when started from anything but a console.
std::uint32_t Win32Console::AttachParent() {
  const auto attach_console = Kernel32Export<decltype(&::AttachConsole)>("AttachConsole");
  if (attach_console == nullptr) return ERROR_PROC_NOT_FOUND;
  return attach_console(ATTACH_PARENT_PROCESS) ? 0 : ::GetLastError();
}

bool Win32Console::ReopenStandardOutput() { return ::_wfreopen(L"CON", L"w", stdout) != nullptr; }

// A console that takes no text (closed, or a pipe nobody reads) leaves the
// run as it is: what it says to a script is its exit code.
void Win32Console::Write(const Text& text) {
  (void)std::fputws(Wide(text), stdout);
  (void)std::fflush(stdout);
}

void Win32Console::Detach() { ::FreeConsole(); }

}  // namespace ombrix::platform::win32
