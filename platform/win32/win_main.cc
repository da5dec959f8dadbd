// The executable's entry point and its one composition root: the only file
// that knows both the real platform and the start-up sequence. It narrows
// where DLLs may come from, builds the platform and hands one run to stub/.
#include "platform/win32/windows_api.h"

#include "core/context.h"
#include "platform/win32/command_line.h"
#include "platform/win32/system_library.h"
#include "platform/win32/win32_platform.h"
#include "stub/run.h"

namespace {

// The stub runs from a download folder that may hold anything: no DLL loaded
// later by name (by us or by a system library on our behalf) may come from
// the current directory, or, where the system can say so, from anywhere but
// the system directory.
void RestrictDllSearch() {
  ::SetDllDirectoryW(L"");
  if (const auto set_default_dll_directories =
          ombrix::platform::win32::SetDefaultDllDirectoriesExport()) {
    set_default_dll_directories(ombrix::platform::win32::kLoadLibrarySearchSystem32);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  RestrictDllSearch();
  ombrix::platform::win32::Win32Platform platform;
  ombrix::Context ctx(platform.platform());
  ctx.Arguments = ombrix::platform::win32::SplitCommandLine();
  return static_cast<int>(ombrix::RunStub(ctx));
}
