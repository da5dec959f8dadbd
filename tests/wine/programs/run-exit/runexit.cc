// runexit PROGRAM [ARGS...]: runs PROGRAM with the arguments exactly as they
// stand on this runner's own command line and prints "EXIT=<code>".
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// Skips the runner's own program name as CommandLineToArgvW splits it.
const wchar_t* SkipFirstArgument(const wchar_t* line) {
  bool quoted = false;
  for (; *line != L'\0'; ++line) {
    if (*line == L'"') {
      quoted = !quoted;
    } else if (!quoted && (*line == L' ' || *line == L'\t')) {
      break;
    }
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

}  // namespace

int wmain() {
  const wchar_t* rest = SkipFirstArgument(GetCommandLineW());
  if (*rest == L'\0') {
    std::fputs("usage: runexit PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  const size_t length = std::wcslen(rest);
  wchar_t* command_line = new wchar_t[length + 1];
  std::wcscpy(command_line, rest);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  delete[] command_line;
  if (!started) {
    std::printf("START-FAILED=%lu\n", GetLastError());
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("EXIT=%lu\n", code);
  std::fflush(stdout);
  return 0;
}
