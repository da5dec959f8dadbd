// Records each run under HKEY_CURRENT_USER\Software\Ombrix\ToolbarStandIn:
// "Path" (its own file), "CommandLine" (as started) and "Runs" (a count).
#include "packages/standins/record_key.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  const ombrix::probe::RecordKey record(L"Software\\Ombrix\\ToolbarStandIn");
  if (!record.IsSet()) return 1;
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  record.SetText(L"Path", length != 0 && length < MAX_PATH ? path : L"");
  record.SetText(L"CommandLine", GetCommandLineW());
  record.SetNumber(L"Runs", record.Number(L"Runs") + 1);
  return 0;
}
