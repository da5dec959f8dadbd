#include "platform/win32/win32_ui.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace ombrix::platform::win32 {

int Win32Ui::MessageBox(WindowId owner, const Text& text, const Text& caption,
                        std::uint32_t flags) {
  return ::MessageBoxW(reinterpret_cast<HWND>(owner), Wide(text),
                       caption.empty() ? nullptr : Wide(caption), flags);
}

}  // namespace ombrix::platform::win32
