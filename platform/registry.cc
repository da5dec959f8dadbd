#include "platform/registry.h"

#include <algorithm>
#include <vector>

namespace ombrix::platform {

std::uint32_t RegKey::Open(RegRoot root, const Text& path, std::uint32_t access) {
  return capability().OpenKey(root, path, access, Receive());
}

std::uint32_t RegKey::Create(RegRoot root, const Text& path, std::uint32_t access) {
  return capability().CreateKey(root, path, access, Receive());
}

std::uint32_t RegKey::OpenSub(const RegKey& parent, const Text& path, std::uint32_t access) {
  return capability().OpenSubKey(parent.get(), path, access, Receive());
}

std::uint32_t RegKey::Query(const Text& name, std::uint32_t* type, std::uint8_t* data,
                            std::uint32_t* size) const {
  return capability().QueryValue(get(), name, type, data, size);
}

std::uint32_t RegKey::Set(const Text& name, std::uint32_t type, const std::uint8_t* data,
                          std::uint32_t size) const {
  return capability().SetValue(get(), name, type, data, size);
}

std::uint32_t RegKey::SetString(const Text& name, const Text& value) const {
  return Set(name, reg::kSz, reinterpret_cast<const std::uint8_t*>(value.c_str()),
             static_cast<std::uint32_t>((value.size() + 1) * sizeof(char16_t)));
}

std::uint32_t RegKey::SetDword(const Text& name, std::uint32_t value) const {
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(value >> 16),
                           static_cast<std::uint8_t>(value >> 24)};
  return Set(name, reg::kDword, bytes, 4);
}

std::uint32_t RegKey::DeleteValue(const Text& name) const {
  return capability().DeleteValue(get(), name);
}

std::uint32_t RegKey::DeleteSubKey(const Text& subkey) const {
  return capability().DeleteKey(get(), subkey);
}

bool RegKey::ReadString(const Text& name, Text* value) const {
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  if (Query(name, &type, nullptr, &size) != 0 || type != reg::kSz || size == 0) return false;
  std::vector<std::uint8_t> buffer(size);
  if (Query(name, &type, buffer.data(), &size) != 0 || type != reg::kSz) return false;
  *value = RegistryText(buffer.data(), std::min<std::size_t>(size, buffer.size()));
  return !value->empty();
}

Text RegistryText(const std::uint8_t* data, std::size_t size) {
  Text text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

}  // namespace ombrix::platform
