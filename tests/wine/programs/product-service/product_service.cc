// KelvaneSvc.exe [--linger]: the service "Ombrix.KelvaneSvc" as the Wine tests
// install it. Under HKEY_LOCAL_MACHINE\Software\OmbrixTest\Service it counts
// "Starts" and "StopRequests", and on reaching the stopped state records in
// "InstalledAtStop" whether the product's Uninstall entry still existed then
// (1) or was already gone (0). With "--linger" a stop takes 3 seconds, in
// stop pending with a wait hint of 1000 ms.
#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kServiceName[] = L"Ombrix.KelvaneSvc";
constexpr wchar_t kRecordKey[] = L"Software\\OmbrixTest\\Service";
constexpr wchar_t kProductEntry[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ombrix Kelvane 2012";
constexpr DWORD kLingerMs = 3000;
constexpr DWORD kLingerStepMs = 250;
constexpr DWORD kWaitHintMs = 1000;

SERVICE_STATUS_HANDLE g_status_handle = nullptr;
HANDLE g_stop_event = nullptr;
bool g_linger = false;
DWORD g_checkpoint = 0;

void Report(DWORD state, DWORD wait_hint) {
  SERVICE_STATUS status = {};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwWaitHint = wait_hint;
  status.dwCheckPoint = state == SERVICE_STOP_PENDING ? ++g_checkpoint : 0;
  SetServiceStatus(g_status_handle, &status);
}

DWORD ReadCount(HKEY key, const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return 0;
  }
  return value;
}

void Record(const wchar_t* name, DWORD value, bool add) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (add) value += ReadCount(key, name);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

bool ProductRegistered() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductEntry, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

DWORD WINAPI Handler(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP) {
    Record(L"StopRequests", 1, true);
    Report(SERVICE_STOP_PENDING, kWaitHintMs);
    SetEvent(g_stop_event);
    return NO_ERROR;
  }
  return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  g_status_handle = RegisterServiceCtrlHandlerExW(kServiceName, Handler, nullptr);
  if (g_status_handle == nullptr) return;
  g_stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Record(L"Starts", 1, true);
  Report(SERVICE_RUNNING, 0);
  WaitForSingleObject(g_stop_event, INFINITE);
  if (g_linger) {
    for (DWORD waited = 0; waited < kLingerMs; waited += kLingerStepMs) {
      Sleep(kLingerStepMs);
      Report(SERVICE_STOP_PENDING, kWaitHintMs);
    }
  }
  Record(L"InstalledAtStop", ProductRegistered() ? 1 : 0, false);
  CloseHandle(g_stop_event);
  Report(SERVICE_STOPPED, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--linger") == 0) g_linger = true;
  }
  wchar_t name[] = L"Ombrix.KelvaneSvc";
  SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
