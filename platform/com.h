// COM as the stub uses it: apartment set-up, object creation and the one
// argument-less method call on the installed product's object. Results are
// HRESULTs (negative is failure).
#pragma once

#include <cstdint>

#include "platform/owner.h"
#include "platform/system.h"

namespace ombrix::platform {

// An interface pointer; 0 is none.
using ComPointer = std::uintptr_t;

namespace com {
inline constexpr std::uint32_t kClsctxAll = 23;
inline constexpr std::int32_t kSFalse = 1;
}  // namespace com

class Com {
 public:
  virtual ~Com() = default;

  // CoInitialize(NULL): a single-threaded apartment.
  virtual std::int32_t Initialize() = 0;
  // CoUninitialize, once for each successful Initialize.
  virtual void Uninitialize() = 0;
  // CoCreateInstance(clsid, NULL, context, iid).
  virtual std::int32_t CreateInstance(const Guid& clsid, std::uint32_t context, const Guid& iid,
                                      ComPointer* object) = 0;
  // Calls the method in the object's vtable slot `slot` (counting from 0,
  // IUnknown's three first) that takes nothing besides the object.
  virtual std::int32_t CallNoArgumentMethod(ComPointer object, std::uint32_t slot) = 0;
  virtual void Release(ComPointer object) = 0;
};

// Holds the apartment for a scope when Initialize succeeded.
class ScopedComApartment {
 public:
  explicit ScopedComApartment(Com& com) : com_(com), result_(com.Initialize()) {}
  ScopedComApartment(const ScopedComApartment&) = delete;
  ScopedComApartment& operator=(const ScopedComApartment&) = delete;
  ~ScopedComApartment() {
    if (result_ >= 0) com_.Uninitialize();
  }
  std::int32_t result() const { return result_; }

 private:
  Com& com_;
  std::int32_t result_;
};

// Owns an interface pointer from Com.
using ComObject = Owner<Com, ComPointer, &Com::Release>;

}  // namespace ombrix::platform
