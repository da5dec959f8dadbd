#include "platform/win32/win32_resources.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {
namespace {

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  if (!IS_INTRESOURCE(name)) reinterpret_cast<std::vector<Text>*>(names)->push_back(TextOf(name));
  return TRUE;
}

}  // namespace

std::uint32_t Win32Resources::FindRcData(const Text& name, ResourceData* data) {
  // Resources of the image stay mapped as long as the process runs; nothing
  // here needs releasing. A failure leaves no bytes, whatever the last error.
  *data = ResourceData{};
  HRSRC found = ::FindResourceExW(nullptr, RT_RCDATA, Wide(name), 0);
  if (found == nullptr) return ::GetLastError();
  HGLOBAL loaded = ::LoadResource(nullptr, found);
  if (loaded == nullptr) return ::GetLastError();
  const DWORD size = ::SizeofResource(nullptr, found);
  if (size == 0) return ::GetLastError();
  const void* bytes = ::LockResource(loaded);
  if (bytes == nullptr) return ::GetLastError();
  data->data = static_cast<const std::uint8_t*>(bytes);
  data->size = size;
  return ERROR_SUCCESS;
}

std::vector<Text> Win32Resources::RcDataNames() {
  std::vector<Text> names;
  // Fails with ERROR_RESOURCE_TYPE_NOT_FOUND when there is no RCDATA at all:
  // that is simply no names.
  ::EnumResourceNamesW(nullptr, RT_RCDATA, CollectName, reinterpret_cast<LONG_PTR>(&names));
  return names;
}

Text Win32Resources::LoadString(std::uint32_t id, std::uint32_t capacity) {
  // A buffer size of 0 would ask LoadStringW for a pointer instead of a copy.
  if (capacity == 0) return Text();
  Text buffer(capacity, u'\0');
  const int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, WideBuffer(buffer),
                                   static_cast<int>(capacity));
  buffer.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return buffer;
}

}  // namespace ombrix::platform::win32
