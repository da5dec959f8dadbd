// pause_point NAME: the first time, writes NAME into the marker file beside
// this program (its path and ".paused") and then waits until it is ended;
// once the marker exists, returns 0 at once, so that the same installation
// run again goes through. The marker appears whole or not at all: it is
// written under another name and then renamed.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring OwnPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length < MAX_PATH ? length : 0);
}

bool WriteFileWhole(const std::wstring& path, const std::wstring& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  DWORD written = 0;
  const bool whole = WriteFile(file, text.data(), size, &written, nullptr) && written == size;
  CloseHandle(file);
  return whole;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  const std::wstring own = OwnPath();
  if (own.empty()) return 2;
  const std::wstring marker = own + L".paused";
  if (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
  const std::wstring partial = marker + L".partial";
  if (!WriteFileWhole(partial, command_line)) return 3;
  if (!MoveFileW(partial.c_str(), marker.c_str())) {
    DeleteFileW(partial.c_str());
    return 0;  // another installation paused first
  }
  Sleep(INFINITE);
  return 0;
}
