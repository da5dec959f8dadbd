// Records each run under HKEY_CURRENT_USER\Software\Ombrix\ToolbarStandIn:
// "Path" (its own file), "CommandLine" (as started) and "Runs" (a count).
#include <windows.h>

namespace {

constexpr wchar_t kRecordKey[] = L"Software\\Ombrix\\ToolbarStandIn";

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
  void SetText(const wchar_t* name, const wchar_t* text) const {
    RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t)));
  }
  DWORD Number(const wchar_t* name) const {
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
      return 0;
    }
    return value;
  }
  void SetNumber(const wchar_t* name, DWORD value) const {
    RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  Key record;
  if (!record.IsOpen()) return 1;
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  record.SetText(L"Path", length != 0 && length < MAX_PATH ? path : L"");
  record.SetText(L"CommandLine", GetCommandLineW());
  record.SetNumber(L"Runs", record.Number(L"Runs") + 1);
  return 0;
}
