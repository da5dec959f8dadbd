// prepare_probe RESULT-FILE COMMAND [ARGS...]: runs one of the stub's removal
// and system-preparation operations on the real platform, for the Wine tests,
// and writes what it returned to RESULT-FILE (UTF-8). The installed copy is
// taken as the product's own code with major version 12 unless "installed"
// options say otherwise.
//   stop-service | start-service     the result, 1 or 0
//   restart-shell                    RestartShellIfMissing: 1 or 0
//   capture-restart                  CaptureDesktopToken, then RestartShellIfMissing: each 1 or 0
//   capture-close-restart            the same, closing the desktop window in between
//   close-apps                       CloseProductApps: 1 or 0
//   close-apps-window                the same with a hidden top-level window of
//                                    the probe's thread, as a run has after its
//                                    dialogs: 1 or 0, and 1 when the window got
//                                    the helper's "OmbrixTestBroadcast"
//   uninstall-helper MAJOR           RunUninstallHelper: 0, 1 or 2
//   install-location CODE            GetInstallLocation: its result in hexadecimal and the folder
//   com-object                       CallProductComObject: 1 or 0
//   desktop                          1 when a "Progman" window exists, else 0
//   check-os                         CheckOsRequirements: "passed" when it returned
//   remove ACTION AUTOMATIC          RemoveInstalledVersion (AUTOMATIC 1 or 0): "returned"
// An operation that ends the process leaves the file unwritten.
#include "platform/win32/windows_api.h"

#include <cwchar>
#include <vector>

#include "core/context.h"
#include "core/numbers.h"
#include "ombrix/build_settings.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "prepare/install_helper.h"
#include "prepare/os_requirements.h"
#include "prepare/product_object.h"
#include "prepare/removal.h"
#include "prepare/service_control.h"
#include "prepare/shell_restart.h"
#include "tests/wine/programs/probe-support/probe_command_line.h"
#include "tests/wine/programs/probe-support/probe_main.h"
#include "tests/wine/programs/probe-support/probe_result.h"

namespace {

using ombrix::Text;
using ombrix::probe::Hex;
using ombrix::probe::WriteResult;

// Takes the desktop window down, as a removal may, and waits for it to go.
void CloseDesktop() {
  HWND desktop = ::FindWindowW(L"Progman", nullptr);
  if (desktop == nullptr) return;
  ::PostMessageW(desktop, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && ::IsWindow(desktop); ++i) ::Sleep(50);
}

std::uint32_t Number(const Text& text) {
  return static_cast<std::uint32_t>(std::wcstoul(ombrix::platform::win32::Wide(text), nullptr, 10));
}

Text Flag(bool value) { return value ? u"1" : u"0"; }

UINT g_broadcast = 0;
bool g_broadcast_received = false;

LRESULT CALLBACK SinkProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == g_broadcast && g_broadcast != 0) g_broadcast_received = true;
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// A hidden top-level window of this thread, which any broadcast reaches.
HWND MakeHiddenWindow() {
  g_broadcast = ::RegisterWindowMessageW(L"OmbrixTestBroadcast");
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = SinkProcedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"OmbrixProbeSink";
  if (::RegisterClassExW(&window_class) == 0) return nullptr;
  return ::CreateWindowExW(0, L"OmbrixProbeSink", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           window_class.hInstance, nullptr);
}

}  // namespace

int ombrix::probe::Run(ombrix::platform::win32::Win32Platform& platform, int, wchar_t**) {
  std::vector<Text> args;
  if (!ombrix::probe::ReadResultFileAndCommand("prepare_probe", &args)) return 2;
  ombrix::Context ctx(platform.platform());
  ctx.Installed.InstalledProductCode = ombrix::settings::kProductCode;
  ctx.Installed.InstalledMajorVersion = 12;
  const Text& command = args[2];
  Text result;
  if (command == u"stop-service") {
    result = Flag(ombrix::StopProductService(ctx));
  } else if (command == u"start-service") {
    result = Flag(ombrix::StartProductService(ctx));
  } else if (command == u"restart-shell") {
    result = Flag(ombrix::RestartShellIfMissing(ctx));
  } else if (command == u"capture-restart" || command == u"capture-close-restart") {
    ombrix::CaptureDesktopToken(ctx);
    const bool captured = ctx.Prepare.DesktopToken.IsSet();
    if (command == u"capture-close-restart") CloseDesktop();
    result = Flag(captured) + u" " + Flag(ombrix::RestartShellIfMissing(ctx));
  } else if (command == u"close-apps") {
    result = Flag(ombrix::CloseProductApps(ctx));
  } else if (command == u"close-apps-window") {
    HWND sink = MakeHiddenWindow();
    if (sink == nullptr) return 3;
    const bool closed = ombrix::CloseProductApps(ctx);
    result = Flag(closed) + u" " + Flag(g_broadcast_received);
    ::DestroyWindow(sink);
  } else if (command == u"uninstall-helper" && args.size() == 4) {
    ctx.Installed.InstalledMajorVersion = static_cast<std::uint32_t>(
        std::wcstoul(ombrix::platform::win32::Wide(args[3]), nullptr, 10));
    result = ombrix::DecimalText(ombrix::RunUninstallHelper(ctx));
  } else if (command == u"install-location" && args.size() == 4) {
    Text folder;
    const std::int32_t code = ombrix::GetInstallLocation(ctx, args[3], &folder);
    result = Hex(static_cast<std::uint32_t>(code)) + u" " + folder;
  } else if (command == u"desktop") {
    const ombrix::platform::WindowId desktop = ctx.os.shell.FindWindow(u"Progman");
    result = Flag(desktop != 0 && ctx.os.shell.IsWindow(desktop));
  } else if (command == u"remove" && args.size() == 5) {
    ombrix::RemoveInstalledVersion(ctx, static_cast<std::int32_t>(Number(args[3])),
                                   args[4] == u"1");
    result = u"returned";
  } else if (command == u"check-os") {
    ombrix::CheckOsRequirements(ctx);
    result = u"passed";
  } else if (command == u"com-object") {
    result = Flag(ombrix::CallProductComObject(ctx));
  } else {
    return 2;
  }
  return WriteResult(args[1], result) ? 0 : 3;
}
