#include "platform/win32/win32_hidden_window.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

namespace {

// The stub registers one such class per process; its procedure reaches the
// logic through this handler.
std::function<void(WindowId)>& HelpHandler() {
  static std::function<void(WindowId)> handler;
  return handler;
}

LRESULT CALLBACK HelpWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_HELP && HelpHandler()) HelpHandler()(reinterpret_cast<WindowId>(window));
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

bool Win32HiddenWindows::RegisterHelpClass(const Text& class_name,
                                           std::function<void(WindowId)> on_help) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = HelpWindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = ::LoadIconW(instance, L"1");
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = Wide(class_name);
  if (::RegisterClassExW(&window_class) == 0) return false;
  HelpHandler() = std::move(on_help);
  return true;
}

WindowId Win32HiddenWindows::CreateHiddenWindow(const Text& class_name, const Text& title) {
  return reinterpret_cast<WindowId>(
      ::CreateWindowExW(0, Wide(class_name), Wide(title), WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr,
                        nullptr, ::GetModuleHandleW(nullptr), nullptr));
}

void Win32HiddenWindows::DestroyWindow(WindowId window) {
  ::DestroyWindow(reinterpret_cast<HWND>(window));
}

}  // namespace ombrix::platform::win32
