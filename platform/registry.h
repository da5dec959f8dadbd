// The registry as the stub uses it. Calls mirror the Win32 registry functions:
// they return Win32 error numbers (0 = ERROR_SUCCESS) and follow their size
// and type rules, so the logic can keep the exact buffers the product uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/owner.h"
#include "platform/text.h"

namespace ombrix::platform {

enum class RegRoot { LocalMachine, CurrentUser, ClassesRoot };

using RegHandle = std::uintptr_t;

namespace reg {
// Access masks and value types with their Windows values.
inline constexpr std::uint32_t kQueryValue = 0x0001;
inline constexpr std::uint32_t kSetValue = 0x0002;
inline constexpr std::uint32_t kCreateSubKey = 0x0004;
inline constexpr std::uint32_t kRead = 0x20019;
inline constexpr std::uint32_t kWrite = 0x20006;
inline constexpr std::uint32_t kAllAccess = 0xF003F;
inline constexpr std::uint32_t kWow64_64Key = 0x0100;
inline constexpr std::uint32_t kWow64_32Key = 0x0200;

inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kSz = 1;
inline constexpr std::uint32_t kExpandSz = 2;
inline constexpr std::uint32_t kBinary = 3;
inline constexpr std::uint32_t kDword = 4;
inline constexpr std::uint32_t kMultiSz = 7;
}  // namespace reg

class Registry {
 public:
  virtual ~Registry() = default;

  // RegOpenKeyExW / RegCreateKeyExW (no class, non-volatile, default security).
  virtual std::uint32_t OpenKey(RegRoot root, const Text& path, std::uint32_t access,
                                RegHandle* key) = 0;
  virtual std::uint32_t CreateKey(RegRoot root, const Text& path, std::uint32_t access,
                                  RegHandle* key) = 0;
  // RegOpenKeyExW relative to an open key.
  virtual std::uint32_t OpenSubKey(RegHandle parent, const Text& path, std::uint32_t access,
                                   RegHandle* key) = 0;
  // RegQueryValueExW: an empty name is the default value. type and data may be
  // null; *size is the capacity in bytes on entry and the value's size on
  // return. A buffer too small gives ERROR_MORE_DATA (234) with the size set.
  virtual std::uint32_t QueryValue(RegHandle key, const Text& name, std::uint32_t* type,
                                   std::uint8_t* data, std::uint32_t* size) = 0;
  virtual std::uint32_t SetValue(RegHandle key, const Text& name, std::uint32_t type,
                                 const std::uint8_t* data, std::uint32_t size) = 0;
  virtual std::uint32_t DeleteValue(RegHandle key, const Text& name) = 0;
  // RegDeleteKeyW: deletes a subkey without subkeys of its own.
  virtual std::uint32_t DeleteKey(RegHandle key, const Text& subkey) = 0;
  // RegEnumKeyExW with a name buffer of `capacity` characters (terminator included).
  virtual std::uint32_t EnumKey(RegHandle key, std::uint32_t index, std::uint32_t capacity,
                                Text* name) = 0;
  virtual void CloseKey(RegHandle key) = 0;
};

// Owns an open key, with the calls on it.
class RegKey : public Owner<Registry, RegHandle, &Registry::CloseKey> {
 public:
  using Owner::Owner;

  [[nodiscard]] std::uint32_t Open(RegRoot root, const Text& path, std::uint32_t access);
  [[nodiscard]] std::uint32_t Create(RegRoot root, const Text& path, std::uint32_t access);
  [[nodiscard]] std::uint32_t OpenSub(const RegKey& parent, const Text& path, std::uint32_t access);

  // Plain forwards to the Registry with this key.
  std::uint32_t Query(const Text& name, std::uint32_t* type, std::uint8_t* data,
                      std::uint32_t* size) const;
  std::uint32_t Set(const Text& name, std::uint32_t type, const std::uint8_t* data,
                    std::uint32_t size) const;
  // REG_SZ of the text with its terminating null.
  std::uint32_t SetString(const Text& name, const Text& value) const;
  std::uint32_t SetDword(const Text& name, std::uint32_t value) const;
  std::uint32_t DeleteValue(const Text& name) const;
  std::uint32_t DeleteSubKey(const Text& subkey) const;

  // A REG_SZ read in two queries: type and size first, then a buffer of that
  // many bytes, decoded by the byte count the second query returned
  // (RegistryText), so that a value without a null, with an odd length or
  // resized between the two queries is read only as far as its data goes.
  // Any other type, an empty text or a failing query gives false.
  bool ReadString(const Text& name, Text* value) const;
};

// The text of REG_SZ data of `size` bytes as a query returned it: up to its
// first null or the end of the data, whichever comes first, an odd last byte
// (half a character) left out. Anyone can write a value without its null.
Text RegistryText(const std::uint8_t* data, std::size_t size);

}  // namespace ombrix::platform
