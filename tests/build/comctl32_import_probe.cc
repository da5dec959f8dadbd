// Imports comctl32, which is not a KnownDLL: the DLL check must name it.
#include <windows.h>

#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  ::InitCommonControls();
  return 0;
}
