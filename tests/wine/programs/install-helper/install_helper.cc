// OBInstallHelper.exe as the Wine tests install it. Under
// HKEY_CURRENT_USER\Software\OmbrixTest\InstallHelper it appends each option
// it was started with to "Log" (one "option;" per run) and ends with the
// exit code in the DWORD named after the option ("--uninstall-nocturo",
// "--close-obkapps"), 0 when there is none. "DelayMs" makes every run take
// that long first, so a test can see the stub wait.
#include <string>

#include "packages/standins/record_key.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  const ombrix::probe::RecordKey record(L"Software\\OmbrixTest\\InstallHelper");
  if (!record.IsSet()) return 0;
  const std::wstring option = command_line;
  record.SetText(L"Log", (record.Text(L"Log") + option + L";").c_str());
  if (const DWORD delay = record.Number(L"DelayMs")) Sleep(delay);
  return static_cast<int>(record.Number(option.c_str()));
}
