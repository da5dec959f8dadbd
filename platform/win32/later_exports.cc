#include "platform/win32/later_exports.h"

namespace ombrix::platform::win32 {

AnyFunction LaterExport(const wchar_t* module, const char* name) {
  const HMODULE loaded = ::GetModuleHandleW(module);
  if (loaded == nullptr) return nullptr;
  return reinterpret_cast<AnyFunction>(::GetProcAddress(loaded, name));
}

}  // namespace ombrix::platform::win32
