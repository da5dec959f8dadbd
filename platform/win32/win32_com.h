// COM through ole32, and owners of the OLE automation values the stub passes.
#pragma once

#include "platform/com.h"
#include "platform/win32/windows_api.h"

#include <oleauto.h>

namespace ombrix::platform::win32 {

// The project's GUID record and the system's, each way.
GUID ToGuid(const Guid& guid);
Guid FromGuid(const GUID& guid);

// A BSTR allocated from a text, freed on every path.
class ScopedBstr {
 public:
  explicit ScopedBstr(const Text& text);
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;
  ~ScopedBstr() { ::SysFreeString(bstr_); }
  BSTR get() const { return bstr_; }

 private:
  BSTR bstr_;
};

// A VARIANT cleared on every path; VT_EMPTY until set.
class ScopedVariant {
 public:
  ScopedVariant() { ::VariantInit(&variant_); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
  ~ScopedVariant() { ::VariantClear(&variant_); }
  // Takes a copy of the text as VT_BSTR.
  void SetText(const Text& text);
  const VARIANT& get() const { return variant_; }

 private:
  VARIANT variant_;
};

class Win32Com final : public Com {
 public:
  std::int32_t Initialize() override;
  void Uninitialize() override;
  std::int32_t CreateInstance(const Guid& clsid, std::uint32_t context, const Guid& iid,
                              ComPointer* object) override;
  std::int32_t CallNoArgumentMethod(ComPointer object, std::uint32_t slot) override;
  void Release(ComPointer object) override;
};

}  // namespace ombrix::platform::win32
