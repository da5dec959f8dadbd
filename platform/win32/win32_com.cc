#include "platform/win32/win32_com.h"

#include <objbase.h>

#include "platform/win32/wide_text.h"

namespace ombrix::platform::win32 {

GUID ToGuid(const Guid& guid) {
  GUID out;
  out.Data1 = guid.data1;
  out.Data2 = guid.data2;
  out.Data3 = guid.data3;
  for (int i = 0; i < 8; ++i) out.Data4[i] = guid.data4[i];
  return out;
}

Guid FromGuid(const GUID& guid) {
  Guid out;
  out.data1 = guid.Data1;
  out.data2 = guid.Data2;
  out.data3 = guid.Data3;
  for (int i = 0; i < 8; ++i) out.data4[i] = guid.Data4[i];
  return out;
}

ScopedBstr::ScopedBstr(const Text& text)
    : bstr_(::SysAllocStringLen(Wide(text), static_cast<UINT>(text.size()))) {}

void ScopedVariant::SetText(const Text& text) {
  ::VariantClear(&variant_);
  variant_.vt = VT_BSTR;
  variant_.bstrVal = ::SysAllocStringLen(Wide(text), static_cast<UINT>(text.size()));
}

std::int32_t Win32Com::Initialize() { return ::CoInitialize(nullptr); }

void Win32Com::Uninitialize() { ::CoUninitialize(); }

std::int32_t Win32Com::CreateInstance(const Guid& clsid, std::uint32_t context, const Guid& iid,
                                      ComPointer* object) {
  const GUID class_id = ToGuid(clsid);
  const GUID interface_id = ToGuid(iid);
  void* raw = nullptr;
  const HRESULT hr = ::CoCreateInstance(class_id, nullptr, context, interface_id, &raw);
  *object = SUCCEEDED(hr) ? reinterpret_cast<ComPointer>(raw) : 0;
  return hr;
}

std::int32_t Win32Com::CallNoArgumentMethod(ComPointer object, std::uint32_t slot) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(void*);
  void* self = reinterpret_cast<void*>(object);
  void* const* vtable = *static_cast<void* const* const*>(self);
  return reinterpret_cast<Method>(reinterpret_cast<void (*)()>(vtable[slot]))(self);
}

void Win32Com::Release(ComPointer object) { reinterpret_cast<IUnknown*>(object)->Release(); }

}  // namespace ombrix::platform::win32
