// Keeps Wine's desktop process alive between the benchmark's runs (it ends
// a few seconds after its last window): one small window, until the
// process is ended.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  HWND window =
      CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"desktop keeper", WS_POPUP | WS_VISIBLE, 0, 0,
                      1, 1, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
