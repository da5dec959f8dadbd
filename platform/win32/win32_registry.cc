#include "platform/win32/win32_registry.h"

#include "platform/win32/windows_api.h"

#include "platform/win32/wide_text.h"

namespace ombrix::platform::win32 {
namespace {

HKEY RootKey(RegRoot root) {
  switch (root) {
    case RegRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegRoot::ClassesRoot:
      break;
  }
  return HKEY_CLASSES_ROOT;
}

HKEY KeyOf(RegHandle key) { return reinterpret_cast<HKEY>(key); }

// The status is taken before the handle is read: as arguments of one call
// their order of evaluation would be unspecified.
std::uint32_t Opened(LSTATUS status, HKEY opened, RegHandle* key) {
  *key = status == ERROR_SUCCESS ? reinterpret_cast<RegHandle>(opened) : 0;
  return static_cast<std::uint32_t>(status);
}

}  // namespace

std::uint32_t Win32Registry::OpenKey(RegRoot root, const Text& path, std::uint32_t access,
                                     RegHandle* key) {
  HKEY opened = nullptr;
  const LSTATUS status = ::RegOpenKeyExW(RootKey(root), Wide(path), 0, access, &opened);
  return Opened(status, opened, key);
}

std::uint32_t Win32Registry::CreateKey(RegRoot root, const Text& path, std::uint32_t access,
                                       RegHandle* key) {
  HKEY created = nullptr;
  const LSTATUS status =
      ::RegCreateKeyExW(RootKey(root), Wide(path), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                        nullptr, &created, nullptr);
  return Opened(status, created, key);
}

std::uint32_t Win32Registry::OpenSubKey(RegHandle parent, const Text& path, std::uint32_t access,
                                        RegHandle* key) {
  HKEY opened = nullptr;
  const LSTATUS status = ::RegOpenKeyExW(KeyOf(parent), Wide(path), 0, access, &opened);
  return Opened(status, opened, key);
}

std::uint32_t Win32Registry::QueryValue(RegHandle key, const Text& name, std::uint32_t* type,
                                        std::uint8_t* data, std::uint32_t* size) {
  DWORD value_type = 0;
  DWORD value_size = size != nullptr ? *size : 0;
  const LSTATUS status =
      ::RegQueryValueExW(KeyOf(key), Wide(name), nullptr, type != nullptr ? &value_type : nullptr,
                         data, size != nullptr ? &value_size : nullptr);
  if (type != nullptr) *type = value_type;
  if (size != nullptr) *size = value_size;
  return static_cast<std::uint32_t>(status);
}

std::uint32_t Win32Registry::SetValue(RegHandle key, const Text& name, std::uint32_t type,
                                      const std::uint8_t* data, std::uint32_t size) {
  return static_cast<std::uint32_t>(::RegSetValueExW(KeyOf(key), Wide(name), 0, type, data, size));
}

std::uint32_t Win32Registry::DeleteValue(RegHandle key, const Text& name) {
  return static_cast<std::uint32_t>(::RegDeleteValueW(KeyOf(key), Wide(name)));
}

std::uint32_t Win32Registry::DeleteKey(RegHandle key, const Text& subkey) {
  return static_cast<std::uint32_t>(::RegDeleteKeyW(KeyOf(key), Wide(subkey)));
}

std::uint32_t Win32Registry::EnumKey(RegHandle key, std::uint32_t index, std::uint32_t capacity,
                                     Text* name) {
  Text buffer(capacity, u'\0');
  DWORD length = capacity;
  const LSTATUS status = ::RegEnumKeyExW(KeyOf(key), index, WideBuffer(buffer), &length, nullptr,
                                         nullptr, nullptr, nullptr);
  if (status == ERROR_SUCCESS) {
    buffer.resize(length);
    *name = std::move(buffer);
  }
  return static_cast<std::uint32_t>(status);
}

void Win32Registry::CloseKey(RegHandle key) { ::RegCloseKey(KeyOf(key)); }

}  // namespace ombrix::platform::win32
