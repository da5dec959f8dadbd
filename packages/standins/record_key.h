// The key under HKEY_CURRENT_USER where a test's stand-in program records its
// runs and reads what the test set up for it.
#pragma once

#include <windows.h>

#include <string>

namespace ombrix::probe {

class RecordKey {
 public:
  explicit RecordKey(const wchar_t* subkey) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  RecordKey(const RecordKey&) = delete;
  RecordKey& operator=(const RecordKey&) = delete;
  ~RecordKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }

  bool IsSet() const { return key_ != nullptr; }

  // The DWORD value, 0 when it is missing or of another type.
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

  // The REG_SZ value, empty when it is missing, of another type or too long.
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

  void SetText(const wchar_t* name, const wchar_t* text) const {
    RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t)));
  }

  void SetNumber(const wchar_t* name, DWORD value) const {
    RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace ombrix::probe
