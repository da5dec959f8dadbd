// OBInstallHelper.exe as the Wine tests install it. Under
// HKEY_CURRENT_USER\Software\OmbrixTest\InstallHelper it appends each option
// it was started with to "Log" (one "option;" per run) and ends with the
// exit code in the DWORD named after the option ("--uninstall-nocturo",
// "--close-obkapps"), 0 when there is none. "DelayMs" makes every run take
// that long first, so a test can see the stub wait.
#include <windows.h>

#include <string>

namespace {

constexpr wchar_t kRecordKey[] = L"Software\\OmbrixTest\\InstallHelper";

class Key {
 public:
  Key() {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  bool IsOpen() const { return key_ != nullptr; }
  DWORD Number(const wchar_t* name) const {
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
      return 0;
    }
    return value;
  }
  std::wstring Text(const wchar_t* name) const {
    wchar_t buffer[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
      return std::wstring();
    }
    return buffer;
  }
  void SetText(const wchar_t* name, const std::wstring& text) const {
    RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int) {
  Key record;
  if (!record.IsOpen()) return 0;
  const std::wstring option = command_line;
  record.SetText(L"Log", record.Text(L"Log") + option + L";");
  if (const DWORD delay = record.Number(L"DelayMs")) Sleep(delay);
  return static_cast<int>(record.Number(option.c_str()));
}
