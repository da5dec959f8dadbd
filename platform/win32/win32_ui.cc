#include "platform/win32/win32_ui.h"

#include "platform/win32/common_controls.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

int Win32Ui::MessageBox(WindowId owner, const Text& text, const Text& caption,
                        std::uint32_t flags) {
  return ::MessageBoxW(reinterpret_cast<HWND>(owner), Wide(text),
                       caption.empty() ? nullptr : Wide(caption), flags);
}

void Win32Ui::InitCommonControls() {
  DWORD error = ERROR_SUCCESS;
  const CommonControlsFunctions* comctl32 = CommonControls(&error);
  // As with the imported call before, a system without them goes on unregistered.
  if (comctl32 == nullptr) return;
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
  comctl32->InitCommonControlsEx(&controls);
}

void Win32Ui::SendMouseMove() {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;
  ::SendInput(1, &input, sizeof(input));
}

}  // namespace ombrix::platform::win32
