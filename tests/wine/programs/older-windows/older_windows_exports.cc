// Takes the place of the platform's lookup of later functions: it answers as
// an older Windows would, by finding none of the functions that Windows
// lacks, and finds the others as the real lookup does.
#include <cstring>

#include "platform/win32/later_exports.h"

namespace ombrix::platform::win32 {

namespace {

#if defined(OMBRIX_PLAYS_XP_SP2)
// Of the functions the stub looks up, those that came with Vista
// (GetProductInfo) and with the 2011 update of Vista and 7
// (SetDefaultDllDirectories).
constexpr const char* kMissing[] = {"SetDefaultDllDirectories", "GetProductInfo"};

bool IsMissing(const char* name) {
  for (const char* missing : kMissing) {
    if (std::strcmp(name, missing) == 0) return true;
  }
  return false;
}
#elif defined(OMBRIX_PLAYS_WINDOWS_2000)
// Everything the stub looks up came with XP or later.
bool IsMissing(const char*) { return true; }
#else
#error "Say which Windows this build plays."
#endif

}  // namespace

AnyFunction LaterExport(const wchar_t* module, const char* name) {
  if (IsMissing(name)) return nullptr;
  const HMODULE loaded = ::GetModuleHandleW(module);
  if (loaded == nullptr) return nullptr;
  return reinterpret_cast<AnyFunction>(::GetProcAddress(loaded, name));
}

}  // namespace ombrix::platform::win32
