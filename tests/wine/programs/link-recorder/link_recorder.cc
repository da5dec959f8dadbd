// Registered as the prefix's https and http handler: appends its whole
// command line, as the shell built it, to "<its own path>.txt" (UTF-8, one
// line each), so tests see a link exactly as the program handed it over.
#include <windows.h>

namespace {

constexpr wchar_t kSuffix[] = L".txt";

bool AppendLine(const wchar_t* path, const wchar_t* line) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  char* bytes = new char[size + 1];
  ::WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes, size, nullptr, nullptr);
  bytes[size - 1] = '\n';
  HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool ok = file != INVALID_HANDLE_VALUE &&
                  ::WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) &&
                  written == static_cast<DWORD>(size);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  delete[] bytes;
  return ok;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  wchar_t path[MAX_PATH + sizeof kSuffix / sizeof kSuffix[0]];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  ::lstrcpyW(path + length, kSuffix);
  return AppendLine(path, ::GetCommandLineW()) ? 0 : 1;
}
