#include "platform/win32/win32_console.h"

#include "platform/win32/later_exports.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

namespace {

// GetStdHandle's answer, NULL or INVALID_HANDLE_VALUE when there is none.
// The handle is the process's: never closed here.
HANDLE StandardOutput() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

bool IsHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// The console's own buffers by their device names, whatever the standard
// handles point at.
ScopedHandle OpenConsoleDevice(const wchar_t* name) {
  return ScopedHandle(::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
}

// Calls write(handle, offset, count, &done) until all count units are out.
template <typename Write>
DWORD WriteWhole(HANDLE handle, std::size_t count, Write write) {
  for (std::size_t offset = 0; offset < count;) {
    const DWORD chunk = static_cast<DWORD>(count - offset < 0x4000 ? count - offset : 0x4000);
    DWORD done = 0;
    if (!write(handle, offset, chunk, &done)) return ::GetLastError();
    if (done == 0) return ERROR_WRITE_FAULT;
    offset += done;
  }
  return ERROR_SUCCESS;
}

}  // namespace

// Before XP there is no attaching: the run goes on without a console, as it
// does when started from anything but a console.
std::uint32_t Win32Console::AttachParent() {
  const auto attach_console = Kernel32Export<decltype(&::AttachConsole)>("AttachConsole");
  if (attach_console == nullptr) return ERROR_PROC_NOT_FOUND;
  return attach_console(ATTACH_PARENT_PROCESS) ? 0 : ::GetLastError();
}

std::uint32_t Win32Console::StandardOutputType() {
  HANDLE output = StandardOutput();
  return IsHandle(output) ? ::GetFileType(output) : FILE_TYPE_UNKNOWN;
}

bool Win32Console::StandardOutputIsConsole() {
  HANDLE output = StandardOutput();
  DWORD mode = 0;
  return IsHandle(output) && ::GetConsoleMode(output, &mode);
}

std::uint32_t Win32Console::WriteStandardOutput(const Bytes& bytes) {
  HANDLE output = StandardOutput();
  if (!IsHandle(output)) return ERROR_INVALID_HANDLE;
  return WriteWhole(output, bytes.size(),
                    [&](HANDLE h, std::size_t offset, DWORD count, DWORD* done) {
                      return ::WriteFile(h, bytes.data() + offset, count, done, nullptr);
                    });
}

std::uint32_t Win32Console::WriteConsoleText(const Text& text) {
  const ScopedHandle screen = OpenConsoleDevice(L"CONOUT$");
  if (!screen.IsValid()) return ::GetLastError();
  return WriteWhole(screen.get(), text.size(),
                    [&](HANDLE h, std::size_t offset, DWORD count, DWORD* done) {
                      return ::WriteConsoleW(h, Wide(text) + offset, count, done, nullptr);
                    });
}

std::uint32_t Win32Console::WriteConsoleKey(std::uint16_t virtual_key, char16_t character) {
  const ScopedHandle input = OpenConsoleDevice(L"CONIN$");
  if (!input.IsValid()) return ::GetLastError();
  INPUT_RECORD records[2] = {};
  for (int i = 0; i < 2; ++i) {
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    records[i].EventType = KEY_EVENT;
    key.bKeyDown = i == 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtual_key;
    key.wVirtualScanCode = static_cast<WORD>(::MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    key.uChar.UnicodeChar = static_cast<wchar_t>(character);
  }
  DWORD written = 0;
  if (!::WriteConsoleInputW(input.get(), records, 2, &written)) return ::GetLastError();
  return written == 2 ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

void Win32Console::Detach() { ::FreeConsole(); }

}  // namespace ombrix::platform::win32
