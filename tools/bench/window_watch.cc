// window_watch CAPTION: once no dialog of that caption is left (an ended
// run's may linger a moment) prints "watching", then "shown" as soon as one
// is visible with nothing left to paint, and ends (1 after a minute without).
// The benchmark times the start of a program to that line.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_watch CAPTION\n");
    return 2;
  }
  const DWORD start = GetTickCount();
  while (FindWindowW(L"#32770", argv[1]) != nullptr) {
    if (GetTickCount() - start > 60000) return 1;
    Sleep(10);
  }
  std::printf("watching\n");
  std::fflush(stdout);
  for (; GetTickCount() - start < 60000; Sleep(1)) {
    HWND window = FindWindowW(L"#32770", argv[1]);
    if (window != nullptr && IsWindowVisible(window) && !GetUpdateRect(window, nullptr, FALSE)) {
      std::printf("shown\n");
      std::fflush(stdout);
      return 0;
    }
  }
  return 1;
}
