// Registered as the prefix's https and http handler: appends its whole
// command line, as the shell built it, to "<its own path>.txt" (UTF-8, one
// line each), so tests see a link exactly as the program handed it over.
#include <windows.h>

#include <string>

#include "platform/win32/scoped_handle.h"

namespace {

using ombrix::platform::win32::ScopedHandle;

constexpr wchar_t kSuffix[] = L".txt";

bool AppendLine(const std::wstring& path, const wchar_t* line) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  // The converted terminating null becomes the line's end.
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes.data(), size, nullptr, nullptr);
  bytes.back() = '\n';
  const ScopedHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file.IsValid() &&
         ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
         written == bytes.size();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  path.resize(length);
  return AppendLine(path + kSuffix, ::GetCommandLineW()) ? 0 : 1;
}
