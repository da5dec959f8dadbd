// holdmutex NAME SECONDS: owns the named mutex, says "HELD", then waits.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: holdmutex NAME SECONDS\n", stderr);
    return 2;
  }
  HANDLE mutex = CreateMutexW(nullptr, TRUE, argv[1]);
  if (mutex == nullptr) return 3;
  std::puts("HELD");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000);
  CloseHandle(mutex);
  return 0;
}
