// The executable's entry point and its one composition root: the only file
// that knows both the real platform and the start-up sequence. It turns the
// system's error boxes into error codes, narrows where DLLs may come from,
// builds the platform and hands one run to stub/.
#include "platform/win32/windows_api.h"

#include "core/context.h"
#include "platform/win32/command_line.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/error_mode.h"
#include "platform/win32/win32_platform.h"
#include "stub/run.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  ombrix::platform::win32::FailWithoutSystemBoxes();
  ombrix::platform::win32::RestrictDllSearch();
  ombrix::platform::win32::Win32Platform platform;
  ombrix::Context ctx(platform.platform());
  ctx.Arguments = ombrix::platform::win32::SplitCommandLine();
  return static_cast<int>(ombrix::RunStub(ctx));
}
