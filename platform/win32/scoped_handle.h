// Owners of the Windows objects the real platform opens: each closes its
// object exactly once, on every path, and keeps the thread's last error across
// that close so callers can still report why the call before it failed.
#pragma once

#include "platform/win32/windows_api.h"

#include <utility>

namespace ombrix::platform::win32 {

template <typename Traits>
class Scoped {
 public:
  using Handle = typename Traits::Handle;

  Scoped() = default;
  explicit Scoped(Handle handle) : handle_(handle) {}
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  Scoped(Scoped&& other) noexcept : handle_(other.Take()) {}
  Scoped& operator=(Scoped&& other) noexcept {
    Reset(other.Take());
    return *this;
  }
  ~Scoped() { Reset(Traits::Null()); }

  bool IsValid() const { return Traits::IsValid(handle_); }
  Handle get() const { return handle_; }
  [[nodiscard]] Handle Take() { return std::exchange(handle_, Traits::Null()); }
  void Reset(Handle handle) {
    if (handle == handle_) return;
    const DWORD last_error = ::GetLastError();
    if (Traits::IsValid(handle_)) Traits::Close(handle_);
    handle_ = handle;
    ::SetLastError(last_error);
  }

 private:
  Handle handle_ = Traits::Null();
};

// Kernel handles; CreateFileW's INVALID_HANDLE_VALUE counts as none.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::CloseHandle(h); }
};
using ScopedHandle = Scoped<KernelHandleTraits>;

struct MappedViewTraits {
  using Handle = const void*;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::UnmapViewOfFile(h); }
};
using ScopedMappedView = Scoped<MappedViewTraits>;

struct LocalMemoryTraits {
  using Handle = HLOCAL;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::LocalFree(h); }
};
using ScopedLocalMemory = Scoped<LocalMemoryTraits>;

struct LibraryTraits {
  using Handle = HMODULE;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::FreeLibrary(h); }
};
using ScopedLibrary = Scoped<LibraryTraits>;

// A CryptoAPI provider context and a hash object (the tag tool's digests).
struct CryptProviderTraits {
  using Handle = ULONG_PTR;
  static Handle Null() { return 0; }
  static bool IsValid(Handle h) { return h != 0; }
  static void Close(Handle h) { ::CryptReleaseContext(h, 0); }
};
using ScopedCryptProvider = Scoped<CryptProviderTraits>;

struct CryptHashTraits {
  using Handle = ULONG_PTR;
  static Handle Null() { return 0; }
  static bool IsValid(Handle h) { return h != 0; }
  static void Close(Handle h) { ::CryptDestroyHash(h); }
};
using ScopedCryptHash = Scoped<CryptHashTraits>;

}  // namespace ombrix::platform::win32
