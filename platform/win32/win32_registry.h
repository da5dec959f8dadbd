// The registry through advapi32.
#pragma once

#include "platform/registry.h"

namespace ombrix::platform::win32 {

class Win32Registry final : public Registry {
 public:
  std::uint32_t OpenKey(RegRoot root, const Text& path, std::uint32_t access,
                        RegHandle* key) override;
  std::uint32_t CreateKey(RegRoot root, const Text& path, std::uint32_t access,
                          RegHandle* key) override;
  std::uint32_t OpenSubKey(RegHandle parent, const Text& path, std::uint32_t access,
                           RegHandle* key) override;
  std::uint32_t QueryValue(RegHandle key, const Text& name, std::uint32_t* type, std::uint8_t* data,
                           std::uint32_t* size) override;
  std::uint32_t SetValue(RegHandle key, const Text& name, std::uint32_t type,
                         const std::uint8_t* data, std::uint32_t size) override;
  std::uint32_t DeleteValue(RegHandle key, const Text& name) override;
  std::uint32_t DeleteKey(RegHandle key, const Text& subkey) override;
  std::uint32_t EnumKey(RegHandle key, std::uint32_t index, std::uint32_t capacity,
                        Text* name) override;
  void CloseKey(RegHandle key) override;
};

}  // namespace ombrix::platform::win32
