// A window that is never shown, owning message boxes with a Help button: its
// class's window procedure hands every WM_HELP to the logic.
#pragma once

#include <functional>

#include "platform/text.h"
#include "platform/ui.h"

namespace ombrix::platform {

class HiddenWindows {
 public:
  virtual ~HiddenWindows() = default;

  // RegisterClassExW: style CS_HREDRAW | CS_VREDRAW, the module's icon of
  // resource name "1", IDC_ARROW, COLOR_WINDOW + 1, no menu. The procedure
  // calls on_help(window) for WM_HELP, which a message box sends its owner
  // while it stays open, and passes every message on to DefWindowProcW.
  // False when the class cannot be registered.
  virtual bool RegisterHelpClass(const Text& class_name, std::function<void(WindowId)> on_help) = 0;
  // CreateWindowExW(0, class, title, WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, no
  // parent, no menu): never shown. 0 on failure.
  virtual WindowId CreateHiddenWindow(const Text& class_name, const Text& title) = 0;
  virtual void DestroyWindow(WindowId window) = 0;
};

}  // namespace ombrix::platform
