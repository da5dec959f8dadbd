// OBInstallHelper.exe as the Wine tests install it. Under
// HKEY_CURRENT_USER\Software\OmbrixTest\InstallHelper it appends each option
// it was started with to "Log" (one "option;" per run) and ends with the
// exit code in the DWORD named after the option ("--uninstall-nocturo",
// "--close-obkapps"), 0 when there is none. "DelayMs" makes every run take
// that long first, so a test can see the stub wait; "Broadcast" makes it
// broadcast the message "OmbrixTestBroadcast" with SendMessageW before it
// ends, as helpers that announce a change do: it ends only once every
// top-level window's thread has answered.
#include <string>

#include "packages/standins/record_key.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  const ombrix::probe::RecordKey record(L"Software\\OmbrixTest\\InstallHelper");
  if (!record.IsSet()) return 0;
  const std::wstring option = command_line;
  record.SetText(L"Log", (record.Text(L"Log") + option + L";").c_str());
  if (const DWORD delay = record.Number(L"DelayMs")) Sleep(delay);
  if (record.Number(L"Broadcast") != 0) {
    SendMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"OmbrixTestBroadcast"), 0, 0);
  }
  return static_cast<int>(record.Number(option.c_str()));
}
